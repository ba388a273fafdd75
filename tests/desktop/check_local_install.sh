#!/bin/sh
# SPDX-License-Identifier: MIT
# The install without a package and its removal, the README's way (cmake --install --strip,
# then the uninstall target), in either order with making the Debian package from the same
# tree (which stages an install of its own under /usr): removal takes what the install put
# there, the folders it made included, and nothing else. Into a prefix of the test's own;
# only that prefix's install is removed.
# Usage: check_local_install.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source_dir/tests/support/checks.sh"
prefix="$work/root/usr/local"
tree() { (cd "$work/root" && find . | sort | tr '\n' ' '); }
package() {  # as tools/package.sh does
    rm -f "$build/install_manifest.txt"
    (cd "$build" && cpack -G DEB -B "$work/packages" >/dev/null 2>&1) && echo made
}
install() { cmake --install "$build" --prefix "$prefix" --strip >/dev/null && echo installed; }
remove() {
    cmake "-DRECORDS=$build/installs" "-DPREFIX=$prefix" -P "$source_dir/cmake/uninstall.cmake" \
        >"$work/removal.log" 2>&1 && echo removed
}
# A prefix as Debian makes it, with a file of somebody else's in a folder we use too.
mkdir -p "$prefix/bin" "$prefix/share/man/man1" "$prefix/share/applications"
touch "$prefix/bin/someone-elses" "$prefix/share/applications/someone-elses.desktop"
before=$(tree)

for order in "install package remove" "package install remove" "install install package remove"; do
    steps=""
    for step in $order; do
        steps="$steps $($step)"
    done
    check "$order:$steps" "$(tree)" "$before"
done

# What the install put there: the program stripped, every file under the prefix.
install >/dev/null
check "the installed program is stripped" \
    "$(file -b "$prefix/bin/tempolino" | grep -o 'not stripped\|stripped')" stripped
record=$(ls "$build"/installs/*.cmake 2>/dev/null | while read -r r; do
    grep -l "set(prefix \[==\[$prefix\]==\])" "$r"; done)
check "the record names nothing outside the prefix" \
    "$(sed -n 's/^set(files \[==\[\(.*\)\]==\])$/\1/p' "$record" | tr ';' '\n' | grep -vc "^$prefix/")" 0
check "files recorded" "$(sed -n 's/^set(files \[==\[\(.*\)\]==\])$/\1/p' "$record" | tr ';' '\n' | grep -c .)" \
    "$(find "$prefix" -type f ! -name 'someone-elses*' | wc -l)"
remove >/dev/null
check "and removed" "$(tree)" "$before"
echo "$failures failures"
[ "$failures" = 0 ]
