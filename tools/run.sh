#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the clock on this desktop.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run --parallel "$(nproc)"
exec ./build-run/tempolino
