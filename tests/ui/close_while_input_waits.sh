#!/bin/sh
# SPDX-License-Identifier: MIT
# The program is busy (stopped) while a player presses twice on the message, left then right,
# and the window is closed the way a window manager closes it. When it goes on, it must
# answer what it can, drop what came for the closed window, and end with status 0, saying
# nothing. Three runs, on a private X server.
# Usage: close_while_input_waits.sh PROGRAM   (with $TEMPOLINO_X_DIR from the X fixture)
set -u
program=$1
. "$(dirname "$0")/../support/program.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
fail=0
for run in 1 2 3; do
    start_program "$work/out" "$program"
    kill -STOP "$pid"
    "$xdrive" press "$window" Message 1
    "$xdrive" press "$window" Message 3
    "$xdrive" close "$window"
    kill -CONT "$pid"
    wait_for_exit 10
    echo "run $run: status $status"
    if [ "$status" != 0 ] || [ -s "$work/out" ]; then
        fail=1
        head -c 4000 "$work/out"
        echo
    fi
done
exit $fail
