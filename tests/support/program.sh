# SPDX-License-Identifier: MIT
# Sourced by the tests that drive the real program on the private X server (x_server.sh).

export DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")"
# The X server, whatever desktop the tests are run from: never its Wayland display.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
xdrive=$(cd "$(dirname "$0")/../support" && pwd)/xdrive.py

. "$(cd "$(dirname "$0")/../support" && pwd)/checks.sh"

# Starts the command after $1 with its output in $1 and waits for its window "Tempolino":
# sets $pid and $window.
start_program() {
    output=$1
    shift
    "$@" >"$output" 2>&1 &
    pid=$!
    window=$("$xdrive" find Tempolino 30) || {
        echo "no window"
        kill -9 "$pid"
        exit 1
    }
}

# Waits up to $1 seconds for the program to end: sets $status to its exit status, or to
# "timeout" after killing it.
wait_for_exit() {
    status=timeout
    deadline=$(($(date +%s%N) + $1 * 1000000000))
    while [ "$(date +%s%N)" -lt "$deadline" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            return
        fi
        sleep 0.01
    done
    kill -9 "$pid" 2>/dev/null
}
