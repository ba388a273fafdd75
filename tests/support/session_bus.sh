#!/bin/sh
# SPDX-License-Identifier: MIT
# A private D-Bus session bus for tests, listening on $TEMPOLINO_BUS_DIR/socket.
# Usage: session_bus.sh start|stop
set -u
: "${TEMPOLINO_BUS_DIR:?}"
dir=$TEMPOLINO_BUS_DIR
address="unix:path=$dir/socket"
ours() {  # the pid in our pid file is the dbus-daemon listening on our socket
    [ -f "$dir/pid" ] || return 1
    pid=$(tr -dc 0-9 <"$dir/pid")
    [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null |
        grep -q "^dbus-daemon .*--address=$address"
}
case "${1:-}" in
start)
    mkdir -p "$dir"
    ours && kill "$pid"
    rm -f "$dir/socket"
    dbus-daemon --session --fork --nopidfile --print-pid=3 --address="$address" \
        3>"$dir/pid" || exit 1
    for _ in $(seq 1 100); do
        [ -S "$dir/socket" ] && exit 0
        sleep 0.05
    done
    exit 1
    ;;
stop)
    ours && kill "$pid"
    rm -f "$dir/pid" "$dir/socket"
    exit 0
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
