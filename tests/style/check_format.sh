#!/bin/sh
# SPDX-License-Identifier: MIT
# C++ written since the format was first checked follows .clang-format: every line changed
# since the commit that brought this check is as clang-format would write it (older lines
# are left as they are, so that the check is not a reformat of the whole tree). Without git
# history back to that commit, nothing to check.
# Usage: check_format.sh SOURCE_DIR
set -eu
source_dir=$1
cd "$source_dir"
first=$(git log --diff-filter=A --format=%H -- tests/style/check_format.sh 2>/dev/null |
    tail -n 1)
if [ -z "$first" ] || ! git rev-parse -q --verify "$first^" >/dev/null 2>&1; then
    echo "no history back to the commit that brought this check: nothing to check"
    exit 0
fi
since=$(git rev-parse "$first^")
format_diff=$(command -v clang-format-diff-14 || command -v clang-format-diff)
changes=$(git diff -U0 "$since" -- '*.cpp' '*.h' | "$format_diff" -p1)
if [ -n "$changes" ]; then
    echo "FAIL: lines changed since $since that clang-format would write otherwise:"
    echo "$changes"
    exit 1
fi
echo "ok: every C++ line changed since $since is formatted"
