#!/bin/sh
# Installs the Debian 12 packages Tempolino needs, skipping apt when all are there.
# Usage: install-deps.sh run|test   (test adds what the test suite runs against)
set -eu

packages="cmake g++ make pkg-config qt6-base-dev libsdl2-dev fonts-liberation"
if [ "${1:-run}" = test ]; then
    packages="$packages qt6-base-private-dev libgtest-dev pulseaudio pulseaudio-utils dbus-daemon
              desktop-file-utils appstream binutils-mingw-w64-x86-64 dpkg-dev"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
