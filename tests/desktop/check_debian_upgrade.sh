#!/bin/sh
# SPDX-License-Identifier: MIT
# A package built at a later commit replaces the one built at an earlier commit, through the
# README's own commands: tools/package.sh, then apt-get install ./packages/tempolino_*.deb.
# A clone of HEAD makes its package, gains a commit, and makes the next. apt is asked, with
# the older package installed, what it would do with the newer (simulated, on a copy of the
# machine's package state); dpkg then installs the two in turn into a root of the test's own,
# and the files are read back.
# Usage: check_debian_upgrade.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source_dir/tests/support/checks.sh"
clone="$work/tempolino"
git clone -q "$source_dir" "$clone"
git -C "$clone" checkout -q "$(git -C "$source_dir" rev-parse HEAD)"
package() {  # runs package.sh in the clone; sets $made to the package's file name
    "$clone/tools/package.sh" >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
    set -- "$clone"/packages/tempolino_*.deb
    check "package.sh leaves one package in packages/" "$#" 1
    cp "$1" "$work/"
    made=$(basename "$1")
}
package
old=$made
GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test \
    GIT_COMMITTER_EMAIL=test@example.org git -C "$clone" commit -q --allow-empty -m "The next commit"
package
new=$made
old_version=$(dpkg-deb -f "$work/$old" Version)
new_version=$(dpkg-deb -f "$work/$new" Version)
echo "older: $old_version; newer: $new_version"
check "the newer commit's version sorts after the older's" \
    "$(dpkg --compare-versions "$new_version" gt "$old_version" && echo after)" after

# apt, with the older installed, on the README's command.
state="$work/apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
{
    # The machine's, but for a tempolino of its own, and the older one installed.
    awk -v RS= -v ORS='\n\n' '!/(^|\n)Package: tempolino\n/' /var/lib/dpkg/status
    dpkg-deb -f "$work/$old" | grep .
    echo "Status: install ok installed"
} >"$state/status"
apt_says=$(cd "$clone" && apt-get -s -o "Dir::State::status=$state/status" \
    -o "Dir::Cache=$state/cache" install ./packages/tempolino_*.deb 2>&1)
check "apt-get install ./packages/tempolino_*.deb upgrades" \
    "$(echo "$apt_says" | grep -c "^Inst tempolino \[$old_version\] ($new_version")" 1 ||
    echo "$apt_says"

# dpkg, into a root of its own: the older, then the newer over it.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@"; }
dpkg_root -i "$work/$old" >/dev/null 2>&1
old_program=$(sha256sum <"$root/usr/bin/tempolino")
dpkg_root -i "$work/$new" >/dev/null 2>&1
check "installed" "$(dpkg_root -s tempolino 2>/dev/null | sed -n 's/^Version: //p')" "$new_version"
check "the program is the newer one" \
    "$([ "$(sha256sum <"$root/usr/bin/tempolino")" != "$old_program" ] && echo changed)" changed
check "  and says so" "$("$root/usr/bin/tempolino" --version)" "tempolino ${new_version%-*}"
check "the changelog begins with it" \
    "$(zcat "$root/usr/share/doc/tempolino/changelog.Debian.gz" | head -n 1 | cut -d' ' -f2)" "($new_version)"
packaged=$(dpkg_root -L tempolino | while read -r f; do [ -d "$root$f" ] || echo "$f"; done | sort)
present=$(cd "$root" && find usr -type f -o -type l | sed 's|^|/|' | sort)
check "nothing left over: the files are the newer package's" "$present" "$packaged"
echo "$failures failures"
[ "$failures" = 0 ]
