#!/bin/sh
# SPDX-License-Identifier: MIT
# C++ written since the format was first checked follows .clang-format: every line changed
# since that commit is as clang-format would write it (older lines are left as they are, so
# that the check is not a reformat of the whole tree). Without git history, nothing to check.
# Usage: check_format.sh SOURCE_DIR
set -eu
source_dir=$1
since=eb8b3821c567ef1165ec84f70a01b36093213e62  # the last commit before the check
cd "$source_dir"
if ! git rev-parse -q --verify "$since^{commit}" >/dev/null 2>&1; then
    echo "no history back to $since: nothing to check"
    exit 0
fi
format_diff=$(command -v clang-format-diff-14 || command -v clang-format-diff)
changes=$(git diff -U0 "$since" -- '*.cpp' '*.h' | "$format_diff" -p1)
if [ -n "$changes" ]; then
    echo "FAIL: lines changed since $since that clang-format would write otherwise:"
    echo "$changes"
    exit 1
fi
echo "ok: every C++ line changed since $since is formatted"
