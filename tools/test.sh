#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, configures, builds and runs every test: in a normal build, in
# the Windows build (cross-built with MinGW-w64, run under Wine), and once more in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh test
jobs=$(nproc)

cmake --preset default >/dev/null
cmake --build --preset default --parallel "$jobs"
ctest --preset default

cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "$jobs"
ctest --preset windows

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "$jobs"
exec ctest --preset sanitize
