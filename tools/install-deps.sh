#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages (12 or 13) Tempolino needs, skipping apt when all are there.
# Usage: install-deps.sh run|test|bench|windows   (test adds what the test suite runs
# against, the Windows cross build and Wine among it; bench what the benchmarks run against;
# windows only the cross build)
set -eu

packages="cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev qt6-wayland
          libpipewire-0.3-dev libpulse-dev libasound2-dev
          libxcb1-dev libxcb-screensaver0-dev libwayland-dev wayland-protocols fonts-liberation"
case "${1:-run}" in
test | bench)
    packages="$packages libgtest-dev pulseaudio pulseaudio-utils pipewire pipewire-pulse
              wireplumber dbus-daemon
              desktop-file-utils appstream appstream-compose lintian flatpak-builder
              binutils-mingw-w64-x86-64 dpkg-dev file clang-format-19 librsvg2-common
              xvfb x11-utils python3-xlib python3-pyatspi at-spi2-core dbus-x11 sway grim
              mutter xwayland kwin-wayland kwin-style-breeze
              g++-mingw-w64-x86-64 wine wine64 nsis wixl"
    ;;
esac
[ "${1:-run}" = bench ] && packages="$packages xdotool"
[ "${1:-run}" = windows ] && packages="cmake make g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

# sudo drops DEBIAN_FRONTEND from the environment; env sets it on the far side.
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Updating the package lists..."
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# What apt is about to do, so that a first run that takes minutes does not look hung.
# shellcheck disable=SC2086
count=$(apt-get install -s --no-install-recommends $missing | grep -c '^Inst ' || true)
# shellcheck disable=SC2086
megabytes=$(apt-get install -qq --print-uris --no-install-recommends $missing |
    awk '{ bytes += $3 } END { printf "%d", bytes / 1000000 + 0.5 }')
echo "Installing$missing: $count packages in all, about $megabytes MB to download..."
# The tests run a private PulseAudio and a private PipeWire; neither must become the user's.
# Installed, the other's user units would take the desktop's sound at the next login.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
pipewire_pulse=no
installed pipewire-pulse && pipewire_pulse=yes
pulseaudio=no
installed pulseaudio && pulseaudio=yes
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
if [ "$pipewire_pulse" = yes ] && echo "$missing" | grep -qw pulseaudio && command -v systemctl >/dev/null; then
    $sudo systemctl --global mask pulseaudio.service pulseaudio.socket >/dev/null 2>&1 || true
    echo "pulseaudio's user units are masked: PipeWire stays this desktop's sound server."
fi
if [ "$pulseaudio" = yes ] && echo "$missing" | grep -qw pipewire-pulse && command -v systemctl >/dev/null; then
    $sudo systemctl --global mask pipewire-pulse.service pipewire-pulse.socket \
        wireplumber.service >/dev/null 2>&1 || true
    echo "PipeWire's sound units are masked: PulseAudio stays this desktop's sound server."
fi
