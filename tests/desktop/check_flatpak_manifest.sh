#!/bin/sh
# SPDX-License-Identifier: MIT
# The Flatpak manifest as flatpak-builder reads it (no runtime can be downloaded here to
# build it): the program's one id and command, and a source pinned to a commit of this
# repository that is a release, the same commit the metainfo's screenshot is published at.
# Usage: check_flatpak_manifest.sh SOURCE_DIR
set -eu
source_dir=$1
. "$source_dir/tests/support/checks.sh"
on_exit :
fail() { echo "FAIL: $*"; exit 1; }
manifest=$(flatpak-builder --show-manifest "$source_dir/packaging/flatpak/org.tempolino.tempolino.yml")
field() { echo "$manifest" | sed -n "s/^ *\"$1\" : \"\\{0,1\\}\\([^\",]*\\)\"\\{0,1\\},\\{0,1\\}$/\\1/p" | head -n 1; }
[ "$(field id)" = org.tempolino.tempolino ] || fail "id: $(field id)"
[ "$(field command)" = tempolino ] || fail "command: $(field command)"
[ "$(field type)" = git ] || fail "the source is a $(field type), not a git commit"
[ "$(field disable-shallow-clone)" = true ] || fail "a shallow clone cannot tell its version"
commit=$(field commit)
echo "$commit" | grep -Eqx '[0-9a-f]{40}' || fail "the source is not pinned to a commit: '$commit'"
if [ -d "$source_dir/.git" ]; then
    git -C "$source_dir" cat-file -e "$commit^{commit}" 2>/dev/null || fail "$commit is not in this repository"
    [ "$(git -C "$source_dir" log -1 --format=%H "$commit" -- cmake/release.cmake)" = "$commit" ] ||
        fail "$commit is not a release"
    git -C "$source_dir" cat-file -e "$commit:packaging/screenshots/clock.png" ||
        fail "$commit has no screenshot"
fi
grep -q "/$commit/packaging/screenshots/clock.png<" "$source_dir/resources/org.tempolino.tempolino.metainfo.xml" ||
    fail "the metainfo's screenshot is not the one published at $commit"
echo "ok: runtime $(field runtime) $(field runtime-version), source $(field url) at $commit"
