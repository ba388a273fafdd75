#!/bin/sh
# SPDX-License-Identifier: MIT
# A Windows test program at 96, 120 and 144 DPI: the prefix's screen DPI is set for each run
# and put back to 96 afterwards.
# Usage: at_each_dpi.sh TEST.EXE [ARGUMENT...]   (with $TEMPOLINO_X_DIR and $TEMPOLINO_WINE_DIR)
set -u
test=$1
shift
. "$(dirname "$0")/../support/program.sh"
wine_run=$(cd "$(dirname "$0")/../support" && pwd)/wine_run.sh
dpi() {
    "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null 2>&1
}
trap 'dpi 96' EXIT
failures=0
out="$TEMPOLINO_WINE_DIR/at_each_dpi.txt"
for d in 96 120 144; do
    dpi "$d"
    if "$wine_run" "$test" "$@" >"$out" 2>/dev/null; then
        echo "ok: $(basename "$test") at $d DPI"
    else
        echo "FAIL: at $d DPI"
        tr -d '\r' <"$out" | grep -E "Failure|Expected|Which is|actual|difference|evaluates|Trace|at [0-9]+ DPI"
        failures=$((failures + 1))
    fi
done
echo "$failures failures"
[ "$failures" = 0 ]
