#!/bin/sh
# The program is busy (stopped) while a player presses twice on the message, left then right,
# and the window is closed the way a window manager closes it. When it goes on, it must
# answer what it can, drop what came for the closed window, and end with status 0, saying
# nothing. Three runs, on a private X server.
# Usage: close_while_input_waits.sh PROGRAM   (with $TEMPOLINO_X_DIR from the X fixture)
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
xdrive=$here/../support/xdrive.py
export DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
fail=0
for run in 1 2 3; do
    "$program" >"$work/out" 2>&1 &
    pid=$!
    window=$("$xdrive" find Tempolino 20) || { echo "run $run: no window"; kill -9 $pid; exit 1; }
    kill -STOP $pid
    "$xdrive" click "$window" 300 190 1
    "$xdrive" click "$window" 300 190 3
    "$xdrive" close "$window"
    kill -CONT $pid
    status=timeout
    for _ in $(seq 1 100); do
        if ! kill -0 $pid 2>/dev/null; then
            wait $pid
            status=$?
            break
        fi
        sleep 0.1
    done
    [ "$status" = timeout ] && kill -9 $pid 2>/dev/null
    echo "run $run: status $status"
    if [ "$status" != 0 ] || [ -s "$work/out" ]; then
        fail=1
        head -c 4000 "$work/out"; echo
    fi
done
exit $fail
