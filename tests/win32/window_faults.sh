#!/bin/sh
# SPDX-License-Identifier: MIT
# Each window fault (window_faults.cpp) ends the program with status 1 and one line on
# standard error naming what failed and why, in the system's words.
# Usage: window_faults.sh PROGRAM.exe   (with the X and Wine fixtures)
set -u
program=$1
wine_run=$(cd "$(dirname "$0")/../support" && pwd)/wine_run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/checks.sh"
while IFS='|' read -r fault status line; do
    timeout 60 "$wine_run" "$program" "$fault" >"$work/out" 2>"$work/err"
    got="$?|$(tr -d '\r' <"$work/err" | grep -v '^[0-9a-f]*:\(err\|fixme\|warn\):' | head -n 2)"
    check_start "$fault" "$got" "$status|$line"
done <<'EOF_TABLE'
class|1|tempolino: registering the window class: 
hook|1|tempolino: making the timer's window: 
form-hook|1|tempolino: making the window: 
EOF_TABLE
echo "$failures failures"
[ "$failures" = 0 ]
