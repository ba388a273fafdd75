#!/bin/sh
# A sound server that takes the connection and never answers: the click's worker is stuck
# inside the audio library. Closing the window must still end the program, with status 0,
# within a second.
# Usage: exit_with_silent_server.sh PROGRAM   (with $TEMPOLINO_X_DIR from the X fixture)
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
xdrive=$here/../support/xdrive.py
export DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")"
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
/usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$work/silent" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -S "$work/silent" ] && break; sleep 0.05; done
export SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$work/silent"

"$program" &
pid=$!
window=$("$xdrive" find Tempolino 20) || { echo "no window"; kill -9 $pid; exit 1; }
"$xdrive" click "$window" 300 190 1
sleep 0.5  # the click's worker is waiting for the server by now
"$xdrive" close "$window"
closed=$(date +%s%N)
status=timeout
for _ in $(seq 1 100); do
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid
        status=$?
        break
    fi
    sleep 0.02
done
ended=$(date +%s%N)
[ "$status" = timeout ] && kill -9 $pid
ms=$(( (ended - closed) / 1000000 ))
echo "status $status, ended ${ms} ms after the window closed"
[ "$status" = 0 ] && [ "$ms" -lt 1000 ]
