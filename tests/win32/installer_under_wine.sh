#!/bin/sh
# SPDX-License-Identifier: MIT
# The installer and the MSI under Wine. The installer, run by the user without
# administrator rights, puts the program into %LOCALAPPDATA%\Programs\Tempolino with a
# Start-menu entry and a complete entry in Apps & features; while the program runs it will
# neither install nor uninstall (exit code 3, everything left as it was); uninstalled, it
# leaves nothing behind. The MSI installs into Program Files and msiexec removes it again.
# Usage: installer_under_wine.sh BUILD_DIR   (with the X and Wine fixtures)
set -u
build=$1
. "$(dirname "$0")/../support/program.sh"
wine_run=$(cd "$(dirname "$0")/../support" && pwd)/wine_run.sh
export WINEPREFIX="$TEMPOLINO_WINE_DIR/prefix"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tempolino'
value() {  # the uninstall entry's value $1, or nothing
    "$wine_run" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v v="$1" '$1 == v { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
cmake --build "$build" --target installer msi >/dev/null || { echo "FAIL: building them"; exit 1; }
installer=$(ls "$build"/tempolino-*-setup.exe)
msi=$(ls "$build"/tempolino-*.msi)
echo "installer: $(basename "$installer"), $(stat -c %s "$installer") bytes; MSI: $(basename "$msi"), $(stat -c %s "$msi") bytes"

# --- the installer, for this user --------------------------------------------------------
"$wine_run" "$installer" /S
check "silent install: exit code" "$?" 0
wineserver -w
local_appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path "*/AppData/Local" | head -n 1)
folder="$local_appdata/Programs/Tempolino"
check "installed files" "$(ls "$folder" 2>/dev/null | tr '\n' ' ')" \
    "LICENSE.txt THIRD-PARTY-NOTICES.txt Uninstall.exe tempolino.exe "
shortcut=$(find "$WINEPREFIX/drive_c/users" -path "*Start Menu/Programs/Tempolino.lnk" | head -n 1)
check "a Start-menu entry" "$([ -n "$shortcut" ] && echo yes)" yes
windows_folder='C:\'$(echo "${folder#"$WINEPREFIX"/drive_c/}" | tr / '\\')
for entry in "DisplayName|Tempolino" "DisplayVersion|1.0.0.0" "Publisher|The Tempolino team" \
    "InstallLocation|$windows_folder" "UninstallString|\"$windows_folder\\Uninstall.exe\"" \
    "QuietUninstallString|\"$windows_folder\\Uninstall.exe\" /S" "NoModify|0x1" "NoRepair|0x1"; do
    check "uninstall entry ${entry%%|*}" "$(value "${entry%%|*}")" "${entry#*|}"
done
size=$(value EstimatedSize)
check "uninstall entry EstimatedSize, in KB, about the program's" \
    "$([ $((size)) -ge 200 ] && [ $((size)) -le 2000 ] && echo yes)" yes
check "nothing of the installer's own in HKCU\\Software" \
    "$("$wine_run" reg query 'HKCU\Software\The Tempolino team' >/dev/null 2>&1 && echo there)" ""

# --- while the program runs --------------------------------------------------------------
start_program "$TEMPOLINO_WINE_DIR/installed.log" "$wine_run" "$windows_folder\\tempolino.exe"
set -- $("$xdrive" geometry "$window")
check "the installed program shows its window" "$3 x $4" "740 x 223"
"$wine_run" "$installer" /S
check "install while it runs: refused, exit code" "$?" 3
"$wine_run" "$folder/Uninstall.exe" /S "_?=$windows_folder"
check "uninstall while it runs: refused, exit code" "$?" 3
check "and the program and its entry stay" \
    "$([ -f "$folder/tempolino.exe" ] && echo program) $(value DisplayName)" "program Tempolino"
"$xdrive" close "$window"
wait_for_exit 10
check "the installed program ended with status" "$status" 0

# --- uninstalled: nothing left ----------------------------------------------------------
"$wine_run" "$folder/Uninstall.exe" /S
wineserver -w
sleep 1
check "uninstalled: the folder" "$([ -e "$folder" ] && echo there)" ""
check "the Start-menu entry" "$([ -e "$shortcut" ] && echo there)" ""
check "the uninstall entry" "$("$wine_run" reg query "$key" >/dev/null 2>&1 && echo there)" ""

# --- the MSI, per machine --------------------------------------------------------------------
"$wine_run" msiexec /i "$(winepath -w "$msi" 2>/dev/null)" /qn
check "msiexec /i /qn: exit code" "$?" 0
wineserver -w
program_files="$WINEPREFIX/drive_c/Program Files/Tempolino"
check "MSI: installed files" "$(ls "$program_files" 2>/dev/null | tr '\n' ' ')" \
    "LICENSE.txt THIRD-PARTY-NOTICES.txt tempolino.exe "
check "MSI: an entry in Apps & features" \
    "$("$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | grep -c 'DisplayName  *REG_SZ  *Tempolino$')" 1
"$wine_run" msiexec /x "$(winepath -w "$msi" 2>/dev/null)" /qn
check "msiexec /x /qn: exit code" "$?" 0
wineserver -w
check "MSI: removed" "$([ -e "$program_files" ] && echo there)" ""

echo "$failures failures"
[ "$failures" = 0 ]
