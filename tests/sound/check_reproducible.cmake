# SPDX-License-Identifier: MIT
# Regenerates the click with its generator and checks the committed file matches byte for byte.
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generator failed: ${rc}")
endif()
file(SHA256 "${OUTPUT}" got)
file(SHA256 "${EXPECTED}" want)
if(NOT got STREQUAL want)
    message(FATAL_ERROR "resources/click.wav differs from what its generator makes now")
endif()
message(STATUS "click.wav matches its generator")
