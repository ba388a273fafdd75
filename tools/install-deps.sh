#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages Tempolino needs, skipping apt when all are there.
# Usage: install-deps.sh run|test|bench   (test adds what the test suite runs against,
# the Windows cross build and Wine among it; bench what the benchmarks run against)
set -eu

packages="cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev qt6-wayland libsdl2-dev
          libxcb1-dev libwayland-dev wayland-protocols fonts-liberation"
case "${1:-run}" in
test | bench)
    packages="$packages libgtest-dev pulseaudio pulseaudio-utils dbus-daemon
              desktop-file-utils appstream binutils-mingw-w64-x86-64 dpkg-dev
              xvfb x11-utils python3-xlib python3-pyatspi at-spi2-core dbus-x11 sway grim
              g++-mingw-w64-x86-64 wine wine64 nsis"
    ;;
esac
[ "${1:-run}" = bench ] && packages="$packages xdotool"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

# sudo drops DEBIAN_FRONTEND from the environment; env sets it on the far side.
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
