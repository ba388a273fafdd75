#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the program into build-run (as ./tools/run.sh does) and makes the Debian package in
# packages/, dated from the last commit so that the same source gives the same package.
# Usage: package.sh [DEB|ZIP]   (ZIP: the Windows zip, cross-built into build-windows-run)
set -eu
cd "$(dirname "$0")/.."
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
mkdir -p packages
case "${1:-DEB}" in
DEB)
    ./tools/install-deps.sh run
    cmake --preset run >/dev/null
    cmake --build --preset run --parallel "$(nproc)" >/dev/null
    # A root install leaves a root-owned manifest here, which cpack run by the user could not
    # write over; the directory is the user's, so the file can go.
    rm -f build-run/install_manifest.txt
    # One package in packages/, this one: the README's apt-get command installs what is there.
    rm -f packages/tempolino_*.deb
    (cd build-run && cpack -G DEB -B "$PWD/../packages" >/dev/null)
    ls "$PWD"/packages/tempolino_*.deb
    ;;
ZIP)
    ./tools/install-deps.sh windows
    cmake --preset windows-run >/dev/null
    cmake --build --preset windows-run --parallel "$(nproc)" >/dev/null
    rm -f packages/tempolino-*.zip
    (cd build-windows-run && cpack -G ZIP -B "$PWD/../packages" >/dev/null)
    ls "$PWD"/packages/tempolino-*.zip
    ;;
*)
    echo "usage: $0 [DEB|ZIP]" >&2
    exit 2
    ;;
esac
