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

ours() {  # process $1 runs with our runtime directory
    { tr "\0" "\n" <"/proc/$1/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime"
}
stop() {
    for name in pipewire-pulse wireplumber pipewire; do
        for pid in $(pgrep -x "$name"); do
            ours "$pid" && kill "$pid"
        done
    done
    for _ in $(seq 1 100); do
        left=
        for name in pipewire-pulse wireplumber pipewire; do
            for pid in $(pgrep -x "$name"); do
                ours "$pid" && left=yes
            done
        done
        [ -z "$left" ] && break
        sleep 0.05
    done
    "$here/session_bus.sh" stop
}

case "${1:-}" in
start)
    mkdir -p "$runtime" "$HOME" && chmod 700 "$runtime"
    stop
    rm -rf "$XDG_STATE_HOME"  # nothing remembered from an earlier run: no default, no volume
    "$here/session_bus.sh" start || exit 1
    pipewire >"$runtime/pipewire.log" 2>&1 &
    wait_for 30 test -S "$runtime/pipewire-0"
    wireplumber >"$runtime/wireplumber.log" 2>&1 &
    pipewire-pulse >"$runtime/pipewire-pulse.log" 2>&1 &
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
