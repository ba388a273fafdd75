#!/bin/sh
# SPDX-License-Identifier: MIT
# The program's command line, run as a shell runs it, with no display to open a window on:
# what each answers on standard output and error, and the status it ends with.
# Usage: command_line.sh PROGRAM VERSION [RUNNER]   (RUNNER: the Windows build's wine_run.sh)
set -u
program=$1 version=$2 runner=${3:-}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
try="; try 'tempolino --help'"
# Qt's own options go through to Qt; on Windows there is no Qt to take them.
if [ -z "$runner" ]; then
    toolkit="-platform offscreen --version|0|tempolino $version|"
else
    toolkit="-platform offscreen --version|2||tempolino: unknown option '-platform'$try"
fi
. "$(dirname "$0")/../support/checks.sh"
# arguments | status | standard output, first line | standard error
while IFS='|' read -r arguments status output error; do
    # shellcheck disable=SC2086  # the arguments are words
    timeout 60 $runner "$program" $arguments >"$work/out" 2>"$work/err"
    got="$?|$(tr -d '\r' <"$work/out" | head -n 1)|$(tr -d '\r' <"$work/err")"
    check "tempolino $arguments" "$got" "$status|$output|$error"
done <<EOF_TABLE
--version|0|tempolino $version|
-V|0|tempolino $version|
--help|0|Usage: tempolino [OPTION]...|
-h --bogus|0|Usage: tempolino [OPTION]...|
--bogus|2||tempolino: unknown option '--bogus'$try
--version=2|2||tempolino: unknown option '--version=2'$try
game.pgn|2||tempolino: unexpected argument 'game.pgn'$try
$toolkit
EOF_TABLE
# Wine, started with no display, keeps a desktop process of its own that has none, and every
# later program in the prefix would find no X server: it goes with the rest of this Wine.
if [ -n "$runner" ]; then
    WINEPREFIX="$TEMPOLINO_WINE_DIR/prefix" wineserver -k 2>/dev/null
    WINEPREFIX="$TEMPOLINO_WINE_DIR/prefix" wineserver -w
fi
# With no display to open the window on, one line says so: none named, one that names
# nobody, a compositor named that is not there.
if [ -z "$runner" ]; then
    none="tempolino: no display to open the window on: no X server or Wayland compositor answers"
    while IFS='|' read -r environment; do
        # shellcheck disable=SC2086  # the assignments are words
        timeout 60 env $environment XDG_RUNTIME_DIR="$work" "$program" >"$work/out" 2>"$work/err"
        check "tempolino with $environment" "$?|$(cat "$work/out")|$(cat "$work/err")" "1||$none"
    done <<EOF_TABLE
QT_QPA_PLATFORM=
DISPLAY=:987
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-nobody
QT_QPA_PLATFORM=xcb;wayland DISPLAY=:987 WAYLAND_DISPLAY=wayland-nobody
EOF_TABLE
fi
# And the clock opens with them, ending as it does at the session's end.
if [ -z "$runner" ]; then
    timeout --preserve-status -s TERM 3 "$program" -platform offscreen -reverse -style=fusion \
        -qwindowtitle Clock >/dev/null 2>&1
    check "the clock opened with Qt's options, its status at the end" "$?" 0
fi
echo "$failures failures"
[ "$failures" = 0 ]
