#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and runs every benchmark, printing one "name value" line per figure.
# BENCH_SECONDS sets the length of each tick-accuracy run (default 60).
# Takes about eight minutes.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh bench
cmake --preset default >/dev/null
cmake --build --preset benchmarks --parallel "$(nproc)" >/dev/null
seconds=${BENCH_SECONDS:-60}

export QT_QPA_PLATFORM=offscreen
# Whatever desktop this is run from: the benchmarks' own servers, never its Wayland display.
unset WAYLAND_DISPLAY
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
pulse=tests/support/pulse_server.sh
xserver=tests/support/x_server.sh
export TEMPOLINO_X_DIR="$work/x"
trap '$pulse stop >/dev/null 2>&1; XDG_RUNTIME_DIR="$work/pipewire" tests/support/pipewire_server.sh stop >/dev/null 2>&1; $xserver stop >/dev/null 2>&1; rm -rf "$work"' EXIT

build/bench/tick_accuracy --seconds "$seconds" 2>/dev/null
build/bench/tick_accuracy --seconds "$seconds" --load 2>/dev/null
build/bench/tick_accuracy --seconds "$seconds" --block-ms 3500 2>/dev/null

$pulse start
PULSE_SERVER="unix:$work/pulse/native" PULSE_SINK=tempolino_test build/bench/press_path 2>/dev/null

# The click heard after a real press, on a private X server, and what 2,000 of them cost:
# through PulseAudio, then through PipeWire (where the program takes PipeWire's own library).
export QT_QPA_PLATFORM=xcb
$xserver start
echo "sound_server pulseaudio"
DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")" PULSE_SERVER="unix:$work/pulse/native" \
    PIPEWIRE_RUNTIME_DIR="$work" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    bench/click_latency.py build/tempolino build/tests/support/click_recorder
DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")" PULSE_SERVER="unix:$work/pulse/native" \
    PIPEWIRE_RUNTIME_DIR="$work" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    bench/click_cost.py build/tempolino 2000
$pulse stop
echo "sound_server pipewire"
(
    export XDG_RUNTIME_DIR="$work/pipewire" PIPEWIRE_RUNTIME_DIR="$work/pipewire"
    export PULSE_SERVER="unix:$work/pipewire/pulse/native"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/pipewire/bus/socket"
    export DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")"
    tests/support/pipewire_server.sh start
    bench/click_latency.py build/tempolino build/tests/support/click_recorder
    bench/click_cost.py build/tempolino 2000
    tests/support/pipewire_server.sh stop
)
# A running clock's wake-ups on X11 and under a private sway, beside a plain Qt window that
# repaints a face once a second.
DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")" bench/window_wakeups.py build
# The About window opened and closed a thousand times, on the same server.
DISPLAY=":$(cat "$TEMPOLINO_X_DIR/display")" PULSE_SERVER="unix:$work/none" PIPEWIRE_RUNTIME_DIR="$work" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" build/bench/about_churn --cycles 1000
$xserver stop

bench/startup_footprint.sh build 5 pulseaudio
bench/startup_footprint.sh build 5 pipewire
