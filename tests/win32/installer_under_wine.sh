#!/bin/sh
# SPDX-License-Identifier: MIT
# The installer under Wine: a silent install puts the program into Program Files with a
# Start-menu entry; the installed program starts and shows its window; a silent uninstall
# takes it all away again.
# Usage: installer_under_wine.sh BUILD_DIR   (with the X and Wine fixtures)
set -u
build=$1
. "$(dirname "$0")/../support/program.sh"
wine_run=$(cd "$(dirname "$0")/../support" && pwd)/wine_run.sh
export WINEPREFIX="$TEMPOLINO_WINE_DIR/prefix"
fail() {
    echo "FAIL: $*"
    exit 1
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G NSIS -B "$out" >/dev/null) || fail "cpack"
installer=$(ls "$out"/tempolino-*-win64.exe)
echo "installer: $(basename "$installer"), $(stat -c %s "$installer") bytes"

"$wine_run" "$installer" /S
wineserver -w
folder="$WINEPREFIX/drive_c/Program Files/Tempolino"
[ -f "$folder/tempolino.exe" ] || fail "no tempolino.exe in Program Files: $(ls -R "$WINEPREFIX/drive_c/Program Files")"
[ -f "$folder/Uninstall.exe" ] || fail "no uninstaller"
shortcut=$(find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/Tempolino/Tempolino.lnk" | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu entry"
echo "ok: installed, with ${shortcut#"$WINEPREFIX"/drive_c/}"

start_program "$out/run.log" "$wine_run" 'C:\Program Files\Tempolino\tempolino.exe'
set -- $("$xdrive" geometry "$window")
[ "$3 $4" = "740 223" ] || fail "the installed program's window is $3 x $4"
echo "ok: the installed program shows its window"
"$xdrive" close "$window"
wait_for_exit 10
[ "$status" = 0 ] || fail "the installed program ended with $status"

"$wine_run" 'C:\Program Files\Tempolino\Uninstall.exe' /S
wineserver -w
[ ! -e "$folder/tempolino.exe" ] || fail "tempolino.exe is still there"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
echo "ok: uninstalled"
