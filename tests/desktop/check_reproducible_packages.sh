#!/bin/sh
# SPDX-License-Identifier: MIT
# The same commit gives the same packages wherever it is checked out: two clones of HEAD at
# paths of different lengths each make the Debian package and the Windows zip
# (tools/package.sh, dated from the commit), and the two of each are compared byte for byte.
# Usage: check_reproducible_packages.sh SOURCE_DIR
set -eu
source_dir=$1
work=$(mktemp -d)
. "$source_dir/tests/support/checks.sh"
on_exit 'rm -rf "$work"'
first=a/tempolino
second="somewhere/much/further/down/the tree/tempolino"
commit=$(git -C "$source_dir" rev-parse HEAD)
for where in "$first" "$second"; do
    git clone -q "$source_dir" "$work/$where"
    git -C "$work/$where" checkout -q "$commit"
    for kind in DEB ZIP; do
        "$work/$where/tools/package.sh" "$kind" >"$work/log" 2>&1 || {
            cat "$work/log"
            exit 1
        }
    done
done
failures=0
for pattern in "tempolino_*.deb" "tempolino-*.zip"; do
    one=$(find "$work/$first/packages" -maxdepth 1 -name "$pattern")
    two=$(find "$work/$second/packages" -maxdepth 1 -name "$pattern")
    sum_one=$(sha256sum "$one" | cut -d' ' -f1)
    sum_two=$(sha256sum "$two" | cut -d' ' -f1)
    if [ "$sum_one" = "$sum_two" ]; then
        echo "ok: $(basename "$one") from both clones: $sum_one"
    else
        echo "FAIL: $(basename "$one") differs: $sum_one / $sum_two"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ]
