#!/bin/sh
# SPDX-License-Identifier: MIT
# A private PipeWire (pipewire, wireplumber and pipewire-pulse, as a Debian 12 desktop runs
# them) with one null sink, for tests that must hear what plays through it. It lives in
# $XDG_RUNTIME_DIR with a session bus of its own there, sees no display and no home of the
# user's, and touches no other server.   Usage: pipewire_server.sh start|stop
set -u
: "${XDG_RUNTIME_DIR:?}"
export XDG_RUNTIME_DIR
runtime=$XDG_RUNTIME_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wait.sh"
sink_made() {
    pactl info >/dev/null 2>&1 &&
        pactl load-module module-null-sink sink_name=tempolino_test rate=48000 >/dev/null
}
sink_is_default() {
    pactl set-default-sink tempolino_test 2>/dev/null &&
        [ "$(pactl get-default-sink 2>/dev/null)" = tempolino_test ]
}
export PULSE_SERVER="unix:$runtime/pulse/native" PIPEWIRE_RUNTIME_DIR="$runtime"
export HOME="$runtime/home" XDG_CONFIG_HOME="$runtime/home/.config"
export XDG_STATE_HOME="$runtime/home/.local/state" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus/socket"
export TEMPOLINO_BUS_DIR="$runtime/bus"
unset DISPLAY WAYLAND_DISPLAY PULSE_COOKIE PULSE_RUNTIME_PATH

# The servers it started are in $runtime/pids, "pid name" a line: only those are ever ended,
# and each only while that pid still runs that program.
running() {  # pid, name
    [ "$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | head -n 1)" = "$2" ]
}
stop() {
    if [ -f "$runtime/pids" ]; then
        while read -r pid name; do
            running "$pid" "$name" && kill "$pid"
        done <"$runtime/pids"
        for _ in $(seq 1 100); do
            left=
            while read -r pid name; do
                running "$pid" "$name" && left=yes
            done <"$runtime/pids"
            [ -z "$left" ] && break
            sleep 0.05
        done
        rm -f "$runtime/pids"
    fi
    "$here/session_bus.sh" stop
}
started() {  # name: the server just started in the background
    echo "$! $1" >>"$runtime/pids"
}

case "${1:-}" in
start)
    mkdir -p "$runtime" "$HOME" && chmod 700 "$runtime"
    stop
    rm -rf "$XDG_STATE_HOME"  # nothing remembered from an earlier run: no default, no volume
    "$here/session_bus.sh" start || exit 1
    pipewire >"$runtime/pipewire.log" 2>&1 &
    started pipewire
    wait_for 30 test -S "$runtime/pipewire-0"
    wireplumber >"$runtime/wireplumber.log" 2>&1 &
    started wireplumber
    pipewire-pulse >"$runtime/pipewire-pulse.log" 2>&1 &
    started pipewire-pulse
    wait_for 30 sink_made
    # The session manager makes the new sink the default once it has seen it.
    wait_for 30 sink_is_default && exit 0
    echo "PipeWire did not offer the sink tempolino_test within 60 s; its logs:" >&2
    tail -n 20 "$runtime"/pipewire*.log "$runtime/wireplumber.log" >&2 2>/dev/null
    stop
    exit 1
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
