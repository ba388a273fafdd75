#!/bin/sh
# Installs what is missing, configures, builds and runs every test.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)"
cd build
exec ctest --output-on-failure --timeout 600
