#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, configures, builds and runs every test: once in a normal build,
# then once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh test
jobs=$(nproc)

cmake --preset default >/dev/null
cmake --build --preset default --parallel "$jobs"
ctest --preset default

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "$jobs"
exec ctest --preset sanitize
