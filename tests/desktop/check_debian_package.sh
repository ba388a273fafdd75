#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build tree and checks what it holds and depends on.
# Usage: check_debian_package.sh BUILD_DIR VERSION
set -eu
build=$1 version=$2
out=$(mktemp -d)
. "$(dirname "$0")/../support/checks.sh"
on_exit 'rm -rf "$out"'
fail() { echo "FAIL: $*" >&2; exit 1; }
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || fail "cpack: $(cat "$out/cpack.log")"
deb=$(ls "$out"/tempolino_*.deb)

[ "$(dpkg-deb -f "$deb" Package)" = tempolino ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# The Qt whose private API it was built against, exactly.
qt_abi=$("$(dirname "$0")/../../packaging/qt_abi.sh") || fail "no pin to this Qt to look for"
for need in libqt6widgets6 fonts-liberation qt6-wayland libqt6dbus6 "$qt_abi"; do
    echo "$depends" | grep -q "$need" || fail "Depends lacks $need: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for want in libpipewire-0.3-0 libpulse0 libasound2 libxcb-screensaver0; do
    echo "$recommends" | grep -q "$want" || fail "Recommends lacks $want: $recommends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tempolino ./usr/share/applications/org.tempolino.tempolino.desktop \
         ./usr/share/doc/tempolino/changelog.gz ./usr/share/doc/tempolino/changelog.Debian.gz \
         ./usr/share/metainfo/org.tempolino.tempolino.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/org.tempolino.tempolino.svg; do
    echo "$contents" | grep -qx "$f" || fail "package lacks $f"
done
# Every icon is the size its directory says.
dpkg-deb -x "$deb" "$out/root"
for size in 16 24 32 48 64 128 256 512; do
    png="$out/root/usr/share/icons/hicolor/${size}x${size}/apps/org.tempolino.tempolino.png"
    [ -f "$png" ] || fail "package lacks the ${size} px icon"
    got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $2 * 65536 + $3 * 256 + $4 "x" $6 * 65536 + $7 * 256 + $8}')
    [ "$got" = "${size}x${size}" ] || fail "the ${size} px icon is $got"
done
# lintian, as a Debian developer runs it: no error and no warning.
verdict=$(lintian --pedantic --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]:' || true)
[ -z "$verdict" ] || fail "lintian: $verdict"
# What a software centre's catalogue is made with takes the component, icon and all.
appstreamcli compose --no-net --no-color --result-root="$out/compose" --origin=tempolino \
    --hints-dir="$out/hints" "$out/root" >"$out/compose.log" 2>&1 ||
    fail "appstreamcli compose: $(cat "$out/compose.log")"
zcat "$out/compose/usr/share/swcatalog/xml/tempolino.xml.gz" |
    grep -q "<id>org.tempolino.tempolino</id>" || fail "compose dropped the component"
# Its hints, if any, are infos only (appstream 0.16 does not know <developer id> yet).
hints="$out/hints/tempolino.hints.yaml"
for tag in $(sed -n '/^- Unit:/,$p' "$hints" | awk '$2 == "tag:" { print $3 }'); do
    severity=$(awk -v t="$tag" '$2 == "Tag:" && $3 == t { getline; print $2; exit }' "$hints")
    case $severity in info | pedantic) ;; *) fail "compose: $severity $tag" ;; esac
done
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends; lintian and compose clean"
