#!/bin/sh
# Installs the Debian 12 packages that building, running and testing Tempolino need,
# skipping the apt round trip when everything is already there.
set -eu

packages="cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev libsdl2-dev fonts-liberation
 libgtest-dev pulseaudio pulseaudio-utils xvfb xauth xdotool imagemagick"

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
