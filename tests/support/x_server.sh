#!/bin/sh
# SPDX-License-Identifier: MIT
# A private X server (Xvfb) for tests that drive the real program with real input. It picks
# a free display itself and writes its number to $TEMPOLINO_X_DIR/display.
# Usage: x_server.sh start|stop
set -u
: "${TEMPOLINO_X_DIR:?}"
dir=$TEMPOLINO_X_DIR
. "$(dirname "$0")/wait.sh"
answers() {
    [ -s "$dir/display" ] && DISPLAY=":$(cat "$dir/display")" xdpyinfo >/dev/null 2>&1
}
ours() {  # the pid in our pid file is an Xvfb we started, serving our display
    [ -f "$dir/pid" ] || return 1
    pid=$(cat "$dir/pid")
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "^Xvfb .*-displayfd"
}
case "${1:-}" in
start)
    mkdir -p "$dir"
    ours && kill "$pid"
    rm -f "$dir/display" "$dir/pid"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
        3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    wait_for 30 answers && exit 0
    echo "Xvfb did not answer xdpyinfo within 30 s; its log:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
    ;;
stop)
    ours && kill "$pid"
    rm -f "$dir/display" "$dir/pid"
    exit 0
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
