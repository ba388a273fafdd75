# SPDX-License-Identifier: MIT
# Sourced by the shell tests and their servers: waits until a command succeeds.
# Generous: a busy machine can take seconds to start a process or to answer.
wait_for() {  # seconds, command...: true once the command succeeds, false after `seconds`
    tries=$(($1 * 20))
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
