#!/bin/sh
# A private PulseAudio server with one null sink, for tests that must hear what plays.
# Lives in $XDG_RUNTIME_DIR; touches no other server.   Usage: pulse_server.sh start|stop
set -u
: "${XDG_RUNTIME_DIR:?}"
export XDG_RUNTIME_DIR
unset PULSE_SERVER
case "${1:-}" in
start)
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio --kill >/dev/null 2>&1
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
        --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=tempolino_test rate=48000 norewinds=1" >/dev/null 2>&1 || true
    for _ in $(seq 1 100); do
        if pactl info >/dev/null 2>&1; then
            pactl set-default-sink tempolino_test && exit 0
        fi
        sleep 0.05
    done
    echo "pulseaudio did not come up; its log:" >&2
    cat "$XDG_RUNTIME_DIR/pulse.log" >&2 2>/dev/null
    exit 1
    ;;
stop)
    pulseaudio --kill >/dev/null 2>&1
    for _ in $(seq 1 100); do
        pactl info >/dev/null 2>&1 || exit 0
        sleep 0.05
    done
    exit 1
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
