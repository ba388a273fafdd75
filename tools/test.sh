#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, configures, builds and runs every test: in a normal build, in
# the Windows build (cross-built with MinGW-w64, run under Wine), in a normal build inside a
# root of the other Debian release (tools/other-release.sh), and once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Each stage says how long it took; a stage
# that fails does not stop the others, and the last one's tests end the output with CTest's
# own summary.
# Usage: test.sh [STAGE...]   STAGE: linux, windows, other-release, sanitize (default: all)
set -eu
cd "$(dirname "$0")/.."
started=$(date +%s)
stages=${*:-linux windows other-release sanitize}
for stage in $stages; do
    case "$stage" in
    linux | windows | other-release | sanitize) ;;
    *)
        echo "test.sh: no stage '$stage' (linux, windows, other-release, sanitize)" >&2
        exit 2
        ;;
    esac
done
./tools/install-deps.sh test
jobs=$(nproc)
# Tests wait on servers and real time far more than they compute, and each starts its own
# servers; those that share one are held apart by its lock.
test_jobs=$((jobs < 4 ? 4 : jobs))

since() { echo $(($(date +%s) - $1)); }
failed=""

# build PRESET: configure and build one preset.
build() {
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" --parallel "$jobs"
}

# stage NAME PRESET: build one preset and run its tests, then say how long each part took.
stage() {
    stage_started=$(date +%s)
    if ! build "$2"; then
        echo "== $1: the build failed after $(since "$stage_started") s"
        failed="$failed $1"
        return
    fi
    built=$(since "$stage_started")
    ctest --preset "$2" --parallel "$test_jobs" || failed="$failed $1"
    echo "== $1: $(since "$stage_started") s (build $built s, tests $(($(since "$stage_started") - built)) s)"
}

last=""
for stage in $stages; do last=$stage; done
for stage in $stages; do
    case "$stage" in
    linux) stage "Linux" default ;;
    windows) stage "Windows under Wine" windows ;;
    other-release)
        stage_started=$(date +%s)
        ./tools/other-release.sh linux || failed="$failed other-release"
        echo "== The other Debian release, Linux stage: $(since "$stage_started") s"
        ;;
    sanitize)
        if [ "$last" != sanitize ]; then
            stage "Sanitizers" sanitize
            continue
        fi
        # Last: its tests' summary ends the run, so what went before is said first.
        stage_started=$(date +%s)
        if ! build sanitize; then
            echo "== Sanitizers: the build failed; stages failed:$failed sanitize"
            exit 1
        fi
        echo "== Sanitizers: build $(since "$stage_started") s; its tests follow, then the whole" \
            "run's time is $(since "$started") s plus theirs." \
            "${failed:+Stages that failed before them:$failed}"
        ctest --preset sanitize --parallel "$test_jobs" || exit 1
        [ -z "$failed" ] || exit 1
        exit 0
        ;;
    esac
done
echo "== The whole run: $(since "$started") s.${failed:+ Stages that failed:$failed}"
[ -z "$failed" ]
