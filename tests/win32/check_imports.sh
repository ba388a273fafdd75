#!/bin/sh
# SPDX-License-Identifier: MIT
# The program still starts on Windows 7 SP1: everything it imports is in the list of
# functions checked to be there. And it says it is aware of Terminal Server.
# Usage: check_imports.sh OBJDUMP PROGRAM.EXE LIST
set -eu
objdump=$1
exe=$2
list=$3
. "$(dirname "$0")/../support/checks.sh"
on_exit :
imports=$("$objdump" -p "$exe" | awk '
    /DLL Name:/ { dll = toupper($3); next }
    # objdump up to 2.43: "vma hint name"; 2.44 (Debian 13): "vma <none> hint name".
    dll && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ && NF == 3 { print dll, $3 }
    dll && $1 ~ /^[0-9a-f]+$/ && $2 == "<none>" && $3 ~ /^[0-9a-f]+$/ && NF == 4 { print dll, $4 }' |
    sort -u)
[ -n "$imports" ] || { echo "FAIL: no imports read from $exe"; exit 1; }
unknown=$(echo "$imports" | grep -vxF -f "$list" || true)
echo "$(echo "$imports" | wc -l) imports from $(echo "$imports" | cut -d' ' -f1 | sort -u | tr '\n' ' ')"
if [ -n "$unknown" ]; then
    echo "FAIL: imports not known to be on Windows 7 (reach them through GetProcAddress):"
    echo "$unknown"
    exit 1
fi
echo "ok: every import is on Windows 7"
# IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE
flags=$("$objdump" -p "$exe" | awk '$1 == "DllCharacteristics" { print $2 }')
if [ $((0x$flags & 0x8000)) = 0 ]; then
    echo "FAIL: not terminal-server aware (DllCharacteristics $flags)"
    exit 1
fi
echo "ok: terminal-server aware (DllCharacteristics $flags)"
