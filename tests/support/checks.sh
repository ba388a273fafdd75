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
# on_exit COMMAND: runs COMMAND when the script ends; where a command stopped it under set -e,
# says so first, so that no check ends in failure without a word.
on_exit() {
    trap "status=\$?; $1; [ \$status -eq 0 ] || [ \$failures -gt 0 ] ||
        echo \"FAIL: \$(basename \"\$0\") stopped with status \$status at a command that failed\" >&2" EXIT
}
