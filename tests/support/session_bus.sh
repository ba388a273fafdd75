#!/bin/sh
# SPDX-License-Identifier: MIT
# A private D-Bus session bus for tests, listening on $TEMPOLINO_BUS_DIR/socket; it starts
# no service of the machine's (session_bus.conf).   Usage: session_bus.sh start|stop
set -u
: "${TEMPOLINO_BUS_DIR:?}"
dir=$TEMPOLINO_BUS_DIR
address="unix:path=$dir/socket"
. "$(dirname "$0")/wait.sh"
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
    dbus-daemon --config-file="$(dirname "$0")/session_bus.conf" --fork --nopidfile \
        --print-pid=3 --address="$address" 3>"$dir/pid" || exit 1
    wait_for 30 test -S "$dir/socket" && exit 0
    echo "the session bus's socket did not appear in 30 s: $dir/socket" >&2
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
