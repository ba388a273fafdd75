#!/bin/sh
# Installs what is missing, builds, and starts the clock on this desktop.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target tempolino
exec ./build/tempolino
