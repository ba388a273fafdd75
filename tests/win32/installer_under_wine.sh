#!/bin/sh
# SPDX-License-Identifier: MIT
# The installer and the MSI under Wine, as a user and an administrator meet them over the
# program's life: install, upgrade, a setup older than what is installed, the same version
# again, the one beside the other, all while Tempolino runs and not, and removal. After each
# row the entries in Apps & features and the files are read back. The two packages are
# made here at made-up versions (1.0.1, 1.0.2) from the build's own scripts and program, so
# the table does not depend on the version of the commit under test.
# Usage: installer_under_wine.sh BUILD_DIR   (with the X and Wine fixtures)
set -u
build=$(cd "$1" && pwd)
. "$(dirname "$0")/../support/program.sh"
wine_run=$(cd "$(dirname "$0")/../support" && pwd)/wine_run.sh
export WINEPREFIX="$TEMPOLINO_WINE_DIR/prefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="HKCU\\$uninstall\\Tempolino"
cmake --build "$build" --target installer windows_msi >/dev/null || { echo "FAIL: building them"; exit 1; }
# The ones just made: a build tree keeps those of earlier versions too.
installer=$(ls -t "$build"/tempolino-*-setup.exe | head -n 1)
echo "installer: $(basename "$installer"), MSI: $(basename "$(ls -t "$build"/tempolino-*.msi | head -n 1)")"
check "the installer says it is DPI aware" \
    "$(grep -ac 'dpiAware[^>]*>true</dpiAware>' "$installer")" 1

setup() {  # the per-user installer of version $1
    [ -f "$work/setup-$1.exe" ] ||
        makensis -V1 "-DVERSION=$1" "-DOUTFILE=$work/setup-$1.exe" "$build/tempolino.nsi" >&2
    echo "$work/setup-$1.exe"
}
msi() {  # the MSI of version $1, built afresh each time (a rebuild of the same version)
    code=$(python3 -c "import uuid, sys; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())" \
        "$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$build/tempolino.wxs")" "$1")
    n=$(ls "$work" | grep -c '\.msi$')
    (cd "$build" && wixl --arch x64 -D "Version=$1" -D "ProductCode=$code" \
        -o "$work/tempolino-$1-$n.msi" tempolino.wxs) >&2
    winepath -w "$work/tempolino-$1-$n.msi" 2>/dev/null
}
value() {  # the per-user uninstall entry's value $1, or nothing
    "$wine_run" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v v="$1" '$1 == v { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
user_entry() {  # the per-user entry: "version in folder", or "none"
    version=$(value DisplayVersion)
    if [ -n "$version" ]; then printf '%s\n' "$version in $(value InstallLocation)"; else echo none; fi
}
machine_entries() {  # the versions of every "Tempolino" entry for the machine, or "none"
    "$wine_run" reg query "HKLM\\$uninstall" /s 2>/dev/null | tr -d '\r' | awk '
        /^HKEY/ { if (name == "Tempolino") print version; name = ""; version = "" }
        $1 == "DisplayName" { $1 = ""; $2 = ""; sub(/^  /, ""); name = $0 }
        $1 == "DisplayVersion" { version = $3 }
        END { if (name == "Tempolino") print version }' | tr '\n' ' ' >"$work/entries"
    sed 's/ $//' "$work/entries" | grep . || echo none
}
files() {  # what is in the Windows folder $1
    list=$(ls "$(winepath -u "$1" 2>/dev/null)" 2>/dev/null | tr '\n' ' ')
    printf '%s\n' "${list:-nothing}" | sed 's/ $//'
}
running=no
run() {  # runs a Windows program and, unless Tempolino runs, all it started; its exit code
    "$wine_run" "$@" >/dev/null 2>&1
    code=$?
    [ "$running" = yes ] || wineserver -w
    echo "$code"
}
quiet_uninstall() {  # runs the registered QuietUninstallString as written
    command=$(value QuietUninstallString)
    program=${command#\"}
    program=${program%%\"*}
    # shellcheck disable=SC2086  # its arguments are words
    run "$program" ${command#*\" }
}

local_appdata=$(winepath -w "$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path "*/AppData/Local" | head -n 1)" 2>/dev/null)
default="$local_appdata\\Programs\\Tempolino"
games='C:\Games\Tempolino'
program_files='C:\Program Files\Tempolino'
installed="LICENSE.txt THIRD-PARTY-NOTICES.txt Uninstall.exe tempolino.exe"
# Windows Installer's "fatal error", 1603, as an exit status through Wine: its low byte.
fatal=$((1603 % 256))

# --- the per-user installer ----------------------------------------------------------------
check "1.0.1 into a folder of one's own: exit code" "$(run "$(setup 1.0.1)" /S "/D=$games")" 0
check "  entry" "$(user_entry)" "1.0.1 in $games"
check "  files" "$(files "$games")" "$installed"
check "  and the complete entry" \
    "$(value DisplayName)|$(value Publisher)|$(value UninstallString)|$(value QuietUninstallString)|$(value NoModify)" \
    "Tempolino|The Tempolino team|\"$games\\Uninstall.exe\"|\"$games\\Uninstall.exe\" /S _?=$games|0x1"
size=$(value EstimatedSize)
check "  EstimatedSize, in KB, about the program's" \
    "$([ $((size)) -ge 200 ] && [ $((size)) -le 2000 ] && echo yes)" yes
check "1.0.2 over it, no folder given: exit code" "$(run "$(setup 1.0.2)" /S)" 0
check "  entry: upgraded where it was" "$(user_entry)" "1.0.2 in $games"
check "  files" "$(files "$games")|$(files "$default")" "$installed|nothing"
check "1.0.2 again, asked for elsewhere: exit code" "$(run "$(setup 1.0.2)" /S "/D=$default")" 0
check "  entry: still where it was" "$(user_entry)|$(files "$default")" "1.0.2 in $games|nothing"
check "1.0.1 over 1.0.2: refused, exit code" "$(run "$(setup 1.0.1)" /S)" 5
check "  entry" "$(user_entry)" "1.0.2 in $games"
check "the MSI beside it: refused, exit code" "$(run msiexec /i "$(msi 1.0.2)" /qn)" "$fatal"
check "  entries for the machine" "$(machine_entries)|$(files "$program_files")" "none|nothing"

start_program "$work/running.log" "$wine_run" "$games\\tempolino.exe"
running=yes
set -- $("$xdrive" geometry "$window")
check "the installed program shows its window" "$3 x $4" "$(awk -F'\t' \
    '$1 == "ClockForm" { printf "%d x %d", $4 / 15, $5 / 15 }' "$(dirname "$0")/../support/clock_window.tsv")"
check "1.0.2 while it runs: refused, exit code" "$(run "$(setup 1.0.2)" /S)" 3
check "the registered quiet uninstall while it runs: refused, exit code" "$(quiet_uninstall)" 3
check "  entry and files" "$(user_entry)|$(files "$games")" "1.0.2 in $games|$installed"
"$xdrive" close "$window"
wait_for_exit 10
running=no
check "the installed program ended with status" "$status" 0

check "the registered quiet uninstall: exit code" "$(quiet_uninstall)" 0
check "  entry, files, folder" "$(user_entry)|$(files "$games")|$([ -e "$(winepath -u "$games")" ] && echo there)" \
    "none|nothing|"
check "  the Start-menu entry" \
    "$(find "$WINEPREFIX/drive_c/users" -path "*Start Menu/Programs/Tempolino.lnk" | wc -l)" 0
check "nothing of the installer's own in HKCU\\Software" \
    "$("$wine_run" reg query 'HKCU\Software\The Tempolino team' >/dev/null 2>&1 && echo there)" ""
check "1.0.2 into the default folder: exit code" "$(run "$(setup 1.0.2)" /S)" 0
check "  entry and files" "$(user_entry)|$(files "$default")" "1.0.2 in $default|$installed"
"$wine_run" "$(winepath -u "$default")/Uninstall.exe" /S
wineserver -w
sleep 1
check "uninstalled as Apps & features does, no _?=" "$(user_entry)|$(files "$default")" "none|nothing"

# --- the MSI, for the machine --------------------------------------------------------------
installed="LICENSE.txt THIRD-PARTY-NOTICES.txt tempolino.exe"
first=$(msi 1.0.1)
check "MSI 1.0.1: exit code" "$(run msiexec /i "$first" /qn)" 0
check "  entries and files" "$(machine_entries)|$(files "$program_files")" "1.0.1|$installed"
check "the per-user installer beside it: refused, exit code" "$(run "$(setup 1.0.2)" /S)" 6
check "  entry" "$(user_entry)" none
second=$(msi 1.0.2)
check "MSI 1.0.2 over 1.0.1: exit code" "$(run msiexec /i "$second" /qn)" 0
check "  entries: the one, upgraded" "$(machine_entries)|$(files "$program_files")" "1.0.2|$installed"
check "MSI 1.0.2 again, the same file: exit code" "$(run msiexec /i "$second" /qn)" 0
check "  entries" "$(machine_entries)" "1.0.2"
code=$(run msiexec /i "$(msi 1.0.2)" /qn)
check "MSI 1.0.2 rebuilt: one entry still" "$(machine_entries)" "1.0.2"
echo "   (its exit code, low byte: $code)"
check "MSI 1.0.1 over 1.0.2: refused, exit code" "$(run msiexec /i "$first" /qn)" "$fatal"
check "  entries" "$(machine_entries)|$(files "$program_files")" "1.0.2|$installed"

start_program "$work/running-msi.log" "$wine_run" "$program_files\\tempolino.exe"
running=yes
check "msiexec /x while it runs: refused, exit code" "$(run msiexec /x "$second" /qn)" "$fatal"
check "  entries and files" "$(machine_entries)|$(files "$program_files")" "1.0.2|$installed"
"$xdrive" close "$window"
wait_for_exit 10
running=no
check "msiexec /x: exit code" "$(run msiexec /x "$second" /qn)" 0
check "  entries and files" "$(machine_entries)|$(files "$program_files")" "none|nothing"

echo "$failures failures"
[ "$failures" = 0 ]
