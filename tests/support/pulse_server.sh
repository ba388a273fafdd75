#!/bin/sh
# SPDX-License-Identifier: MIT
# A private PulseAudio server with one null sink, for tests that must hear what plays. It
# lives in $XDG_RUNTIME_DIR, sees no session bus, no display and no home of the user's, and
# touches no other server.   Usage: pulse_server.sh start|stop
set -u
. "$(dirname "$0")/wait.sh"
sink_is_default() {
    pactl info >/dev/null 2>&1 && pactl set-default-sink tempolino_test
}
: "${XDG_RUNTIME_DIR:?}"
export XDG_RUNTIME_DIR
runtime=$XDG_RUNTIME_DIR
# pactl talks to this server only; the server and its clients keep their files here.
export PULSE_SERVER="unix:$runtime/pulse/native" PULSE_COOKIE="$runtime/cookie"
export HOME="$runtime/home" PULSE_STATE_PATH="$runtime/state" PULSE_RUNTIME_PATH="$runtime/pulse"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

ours() {  # the pid in our pid file is a pulseaudio serving our runtime directory
    [ -f "$runtime/pulse/pid" ] || return 1
    pid=$(tr -dc 0-9 <"$runtime/pulse/pid")
    [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^pulseaudio " &&
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime"
}
stop() {
    ours || return 0
    kill "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}

case "${1:-}" in
start)
    mkdir -p "$runtime" "$HOME" && chmod 700 "$runtime"
    stop
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
        --log-target=file:"$runtime/pulse.log" \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-null-sink sink_name=tempolino_test rate=48000 norewinds=1" >/dev/null 2>&1 || true
    wait_for 30 sink_is_default && exit 0
    echo "pulseaudio did not answer pactl on $PULSE_SERVER within 30 s; its log:" >&2
    cat "$runtime/pulse.log" >&2 2>/dev/null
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
