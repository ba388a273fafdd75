#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, configures, builds and runs every test: in a normal build, in
# the Windows build (cross-built with MinGW-w64, run under Wine), and once more in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Each stage says how long it took;
# the last one's tests end the output with CTest's own summary.
set -eu
cd "$(dirname "$0")/.."
started=$(date +%s)
./tools/install-deps.sh test
jobs=$(nproc)

stage_started=$(date +%s)
since() { echo $(($(date +%s) - $1)); }

# stage NAME PRESET: configure, build and test one preset, then say how long each part took.
stage() {
    cmake --preset "$2" >/dev/null
    cmake --build --preset "$2" --parallel "$jobs"
    built=$(since "$stage_started")
    ctest --preset "$2"
    echo "== $1: $(since "$stage_started") s (build $built s, tests $(($(since "$stage_started") - built)) s)"
    stage_started=$(date +%s)
}

stage "Linux" default
stage "Windows under Wine" windows

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "$jobs"
echo "== Sanitizers: build $(since "$stage_started") s; its tests follow, then the whole run's" \
    "time is $(since "$started") s plus theirs"
exec ctest --preset sanitize
