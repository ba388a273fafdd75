# SPDX-License-Identifier: MIT
# Compiles the generated Windows resource script with the MinGW resource compiler, reads the
# compiled resources back, and checks the icon and the version information in them.
# Called with -DWINDRES=... -DRC=... -DMANIFEST=... -DWORK=... -DWINDOWS_VERSION=1.0.5
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${WINDRES}" --preprocessor=cpp -i "${RC}" -O res -o "${WORK}/tempolino.res"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "windres could not compile ${RC}: ${err}")
endif()
execute_process(COMMAND "${WINDRES}" -i "${WORK}/tempolino.res" -O rc
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "windres could not read back the compiled resources")
endif()
string(REPLACE "." ", " fields "${WINDOWS_VERSION}")
set(expected
    "101 \"WAVE\" MOVEABLE PURE DISCARDABLE"
    "1 24 /\\* RT_MANIFEST \\*/"
    "1 3 /\\* RT_ICON \\*/"
    "1 14 /\\* RT_GROUP_ICON \\*/"
    "LANGUAGE 9, 1"
    "FILEVERSION ${fields}, 0"
    "PRODUCTVERSION ${fields}, 0"
    "BLOCK \"040904b0\""
    "VALUE \"FileVersion\", \"1.00\""
    "VALUE \"ProductVersion\", \"1.00\""
    "VALUE \"ProductName\", \"Tempolino\""
    "VALUE \"CompanyName\", \"The Tempolino team\""
    "VALUE \"LegalCopyright\", \"Copyright \\(c\\) 2026 The Tempolino team. MIT License.\""
    "VALUE \"InternalName\", \"tempolino\""
    "VALUE \"Translation\", 0x409, 1200")
foreach(pattern IN LISTS expected)
    if(NOT dump MATCHES "${pattern}")
        message(FATAL_ERROR "compiled resources lack: ${pattern}\n${dump}")
    endif()
endforeach()
# The icon in six sizes, 16 to 256 px.
if(NOT dump MATCHES "6 3 /\\* RT_ICON \\*/" OR dump MATCHES "7 3 /\\* RT_ICON \\*/")
    message(FATAL_ERROR "the icon is not in six sizes")
endif()
# The manifest names every Windows from 7 to 11.
file(READ "${MANIFEST}" manifest)
foreach(os 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
           1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
    if(NOT manifest MATCHES "supportedOS Id=\"{${os}}\"")
        message(FATAL_ERROR "the manifest lacks supportedOS ${os}")
    endif()
endforeach()
message(STATUS "Windows resources: icon and version ${WINDOWS_VERSION}.0 (1.00), en-US, Tempolino, Windows 7 to 11")
