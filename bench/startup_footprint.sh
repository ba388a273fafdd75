#!/bin/sh
# SPDX-License-Identifier: MIT
# Start-up and footprint of the clock beside a baseline (a plain Qt window of its widgets), on a
# private X server, session bus and sound server (PulseAudio, or PipeWire with wireplumber and
# pipewire-pulse), as on a desktop, in one run.
# Usage: startup_footprint.sh BUILD_DIR [RUNS] [pulseaudio|pipewire]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-5}
server=${3:-pulseaudio}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime"
case $server in
pulseaudio) sound="$here/../tests/support/pulse_server.sh" ;;
pipewire) sound="$here/../tests/support/pipewire_server.sh" ;;
*) echo "no sound server $server" >&2; exit 2 ;;
esac
bus="$here/../tests/support/session_bus.sh"
export TEMPOLINO_BUS_DIR="$work/bus"

xserver="$here/../tests/support/x_server.sh"
export TEMPOLINO_X_DIR="$work/x"
cleanup() {
    "$xserver" stop >/dev/null 2>&1 || true
    "$sound" stop >/dev/null 2>&1 || true
    "$bus" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
"$xserver" start  # on a display nobody else uses
display=":$(cat "$TEMPOLINO_X_DIR/display")"
export DISPLAY="$display"
# The private server only, whatever the caller's session names: PipeWire's library is sent
# to its socket (none there when PulseAudio is measured), PulseAudio's to pipewire-pulse's
# or PulseAudio's.
export PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
unset PIPEWIRE_REMOTE
"$sound" start
echo "sound_server $server"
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

# The start-up of both, in turn: run one after the other in blocks, the two would each meet
# whatever the machine was doing then (a baseline 10 ms slower in its block than in the next
# was seen), and their ratio would say more about that than about the clock.
times_baseline="" times_tempolino=""
for _ in $(seq 1 "$runs"); do
    for name in baseline tempolino; do
        [ "$name" = baseline ] && program="$build/bench/empty_window" || program="$build/tempolino"
        time_to_window "$program"
        eval "times_$name=\"\$times_$name $elapsed\""
        kill "$pid"; wait "$pid" 2>/dev/null || true
    done
done

measure() {  # name program
    startup=$(eval echo "\$times_$1" | tr ' ' '\n' | median)
    time_to_window "$2"
    sleep 3
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$pid"/status)
    # Shared libraries mapped, before any press: the sound output is ready by now.
    libraries=$(awk '$6 ~ /\.so/ {print $6}' /proc/"$pid"/maps | sort -u | wc -l)
    # Resident kB of each shared library, for what the clock maps that the baseline does not.
    awk '/^[0-9a-f]+-[0-9a-f]+ / {file = $6} /^Rss:/ && file ~ /\.so/ {kb[file] += $2}
         END {for (f in kb) print f, kb[f]}' /proc/"$pid"/smaps | sort >"$work/$1.libraries"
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
join -v 1 "$work/tempolino.libraries" "$work/baseline.libraries" | awk '
    {total += $2; n = split($1, path, "/"); names = names " " path[n] " " $2}
    END {printf "rss_kb_in_libraries_beyond_baseline %d (%s )\n", total, names}'
echo "audio_streams_before_first_click $streams_before"
echo "audio_streams_2s_after_click $streams_after"
