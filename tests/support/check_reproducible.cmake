# SPDX-License-Identifier: MIT
# Runs a generator and checks that a file it makes matches the committed one byte for byte.
# Called with -DCOMMAND="generator|arguments..." -DOUTPUT=made -DEXPECTED=committed
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generator failed: ${rc}")
endif()
file(SHA256 "${OUTPUT}" got)
file(SHA256 "${EXPECTED}" want)
if(NOT got STREQUAL want)
    message(FATAL_ERROR "${EXPECTED} differs from what its generator makes now")
endif()
message(STATUS "${EXPECTED} matches its generator")
