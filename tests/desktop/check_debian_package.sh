#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build tree and checks what it holds and depends on.
# Usage: check_debian_package.sh BUILD_DIR
set -eu
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/tempolino_*.deb)
fail() { echo "$*" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = tempolino ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0.0 ] || fail "version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libsdl2-2.0-0 fonts-liberation qt6-wayland libqt6dbus6; do
    echo "$depends" | grep -q "$need" || fail "Depends lacks $need: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tempolino ./usr/share/applications/tempolino.desktop \
         ./usr/share/metainfo/org.tempolino.tempolino.metainfo.xml \
         ./usr/share/icons/hicolor/32x32/apps/tempolino.png; do
    echo "$contents" | grep -qx "$f" || fail "package lacks $f"
done
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
