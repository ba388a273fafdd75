#!/bin/sh
# SPDX-License-Identifier: MIT
# Every C++ file in the tree is as clang-format 19 writes it under .clang-format. One version
# on every machine: formatters of different versions disagree on the same file, and 19 is
# the one both Debian 12 and Debian 13 have.
# Usage: check_format.sh SOURCE_DIR
set -eu
cd "$1"
format=$(command -v clang-format-19) || {
    echo "FAIL: clang-format-19 is not installed (tools/install-deps.sh test installs it)"
    exit 1
}
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^\./build')
# shellcheck disable=SC2086
if ! report=$("$format" --dry-run --Werror $files 2>&1); then
    echo "FAIL: files that clang-format-19 would write otherwise (run it with -i on them):"
    echo "$report" | grep -o '^[^:]*:[0-9]*' | sort -u
    echo "$report" | head -n 40
    exit 1
fi
echo "ok: $(echo "$files" | wc -w) C++ files are as clang-format-19 writes them"
