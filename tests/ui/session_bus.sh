#!/bin/sh
# A private D-Bus session bus for tests, listening on $TEMPOLINO_BUS_DIR/socket.
# Usage: session_bus.sh start|stop
set -u
: "${TEMPOLINO_BUS_DIR:?}"
case "${1:-}" in
start)
    mkdir -p "$TEMPOLINO_BUS_DIR"
    [ -f "$TEMPOLINO_BUS_DIR/pid" ] && kill "$(cat "$TEMPOLINO_BUS_DIR/pid")" 2>/dev/null
    rm -f "$TEMPOLINO_BUS_DIR/socket"
    dbus-daemon --session --fork --nopidfile --print-pid=3 \
        --address="unix:path=$TEMPOLINO_BUS_DIR/socket" 3>"$TEMPOLINO_BUS_DIR/pid" || exit 1
    for _ in $(seq 1 100); do
        [ -S "$TEMPOLINO_BUS_DIR/socket" ] && exit 0
        sleep 0.05
    done
    exit 1
    ;;
stop)
    [ -f "$TEMPOLINO_BUS_DIR/pid" ] && kill "$(cat "$TEMPOLINO_BUS_DIR/pid")" 2>/dev/null
    rm -f "$TEMPOLINO_BUS_DIR/pid" "$TEMPOLINO_BUS_DIR/socket"
    exit 0
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
