#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, in the tests' private prefix (wine_prefix.sh).
# Usage: wine_run.sh PROGRAM.exe [ARGS...]
set -u
: "${TEMPOLINO_WINE_DIR:?}"
export WINEPREFIX="$TEMPOLINO_WINE_DIR/prefix" HOME="$TEMPOLINO_WINE_DIR/home"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# On the tests' private X server, where the test has it (the X fixture).
if [ -n "${TEMPOLINO_X_DIR:-}" ] && [ -s "$TEMPOLINO_X_DIR/display" ]; then
    export DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")"
fi
exec wine "$@"
