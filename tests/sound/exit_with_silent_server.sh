#!/bin/sh
# SPDX-License-Identifier: MIT
# A sound server that takes the connection and never answers: the click's worker is stuck
# inside the audio library. Closing the window must still end the program, with status 0,
# within a second.
# Usage: exit_with_silent_server.sh PROGRAM   (with $TEMPOLINO_X_DIR from the X fixture)
set -u
program=$1
. "$(dirname "$0")/../support/program.sh"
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
export PIPEWIRE_RUNTIME_DIR="$work" PULSE_SERVER="unix:$work/silent"

start_program /dev/null "$program"
"$xdrive" press "$window" Message 1
sleep 0.5  # the click's worker is waiting for the server by now
"$xdrive" close "$window"
closed=$(date +%s%N)
wait_for_exit 5
ms=$((($(date +%s%N) - closed) / 1000000))
echo "status $status, ended ${ms} ms after the window closed"
[ "$status" = 0 ] && [ "$ms" -lt 1000 ]
