# SPDX-License-Identifier: MIT
# Sourced by the shell tests: one row of a test's table prints ok or FAIL, counts the
# failures in $failures, and is false where it failed.
failures=0
check() {  # what, got, wanted
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: got '$2', wanted '$3'"
        failures=$((failures + 1))
        return 1
    fi
}
check_start() {  # what, got, wanted beginning
    case $2 in
    "$3"*) echo "ok: $1: $2" ;;
    *)
        echo "FAIL: $1: got '$2', wanted '$3...'"
        failures=$((failures + 1))
        return 1
        ;;
    esac
}
