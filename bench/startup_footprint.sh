#!/bin/sh
# SPDX-License-Identifier: MIT
# Start-up and footprint of the clock beside a baseline (a plain Qt window of its widgets), on a
# private X server, session bus and PulseAudio server, as on a desktop, in one run.
# Usage: startup_footprint.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime"
pulse="$here/../tests/support/pulse_server.sh"
bus="$here/../tests/support/session_bus.sh"
export TEMPOLINO_BUS_DIR="$work/bus"

xserver="$here/../tests/support/x_server.sh"
export TEMPOLINO_X_DIR="$work/x"
cleanup() {
    "$xserver" stop >/dev/null 2>&1 || true
    "$pulse" stop >/dev/null 2>&1 || true
    "$bus" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
"$xserver" start  # on a display nobody else uses
display=":$(cat "$TEMPOLINO_X_DIR/display")"
export DISPLAY="$display"
"$pulse" start
# Without a session bus, Qt would start one through dbus-launch during start-up.
"$bus" start
export DBUS_SESSION_BUS_ADDRESS="unix:path=$TEMPOLINO_BUS_DIR/socket"
export PULSE_SINK=tempolino_test

# Starts PROGRAM and waits until the server maps its window; sets $elapsed to the
# milliseconds that took and $pid to the running program.
time_to_window() {
    set -- $("$build/bench/time_to_map" "$1")
    elapsed=$1
    pid=$2
}

switches() {  # context switches of all threads of process $1 so far
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}'
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

measure() {  # name program
    times=""
    for _ in $(seq 1 "$runs"); do
        time_to_window "$2"
        times="$times $elapsed"
        kill "$pid"; wait "$pid" 2>/dev/null || true
    done
    startup=$(echo $times | tr ' ' '\n' | median)
    time_to_window "$2"
    sleep 3
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$pid"/status)
    # Shared libraries mapped, before any press: the sound output is ready by now.
    libraries=$(awk '$6 ~ /\.so/ {print $6}' /proc/"$pid"/maps | sort -u | wc -l)
    before=$(switches "$pid")
    sleep 10
    after=$(switches "$pid")
    echo "startup_ms_$1 $startup"
    echo "rss_kb_$1 $rss"
    echo "libraries_mapped_$1 $libraries"
    echo "wakeups_per_s_$1 $(awk -v a="$before" -v b="$after" 'BEGIN {printf "%.1f", (b - a) / 10}')"
    eval "startup_$1=$startup rss_$1=$rss libraries_$1=$libraries"
}

measure baseline "$build/bench/empty_window"
kill "$pid"; wait "$pid" 2>/dev/null || true
measure tempolino "$build/tempolino"

# The click's stream is made ahead, before any press, and stays after one.
streams_before=$(pactl list short sink-inputs | wc -l)
window=$(xdotool search --onlyvisible --name '^Tempolino$' | head -1)
xdotool mousemove --window "$window" 100 60 click 1
sleep 2
streams_after=$(pactl list short sink-inputs | wc -l)
kill "$pid"; wait "$pid" 2>/dev/null || true

echo "startup_ratio $(awk -v a="$startup_tempolino" -v b="$startup_baseline" 'BEGIN {printf "%.2f", a / b}')"
echo "rss_ratio $(awk -v a="$rss_tempolino" -v b="$rss_baseline" 'BEGIN {printf "%.2f", a / b}')"
echo "libraries_beyond_baseline $((libraries_tempolino - libraries_baseline)) (target <= 8)"
echo "audio_streams_before_first_click $streams_before"
echo "audio_streams_2s_after_click $streams_after"
