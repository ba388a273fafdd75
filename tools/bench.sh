#!/bin/sh
# Builds and runs every benchmark, printing one "name value" line per figure.
# BENCH_SECONDS sets the length of each tick-accuracy run (default 60).
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)" --target benchmarks >/dev/null
seconds=${BENCH_SECONDS:-60}

export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
trap 'tests/sound/pulse_server.sh stop >/dev/null 2>&1; rm -rf "$work"' EXIT

build/tick_accuracy --seconds "$seconds" 2>/dev/null
build/tick_accuracy --seconds "$seconds" --load 2>/dev/null
build/tick_accuracy --seconds "$seconds" --block-ms 3500 2>/dev/null

tests/sound/pulse_server.sh start
PULSE_SINK=tempolino_test build/press_path 2>/dev/null
tests/sound/pulse_server.sh stop

unset QT_QPA_PLATFORM
bench/startup_footprint.sh build 5
