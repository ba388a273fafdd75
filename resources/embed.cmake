# SPDX-License-Identifier: MIT
# Turns resource files into a C++ source that defines platform::ResourceTable.
# Called as a script: cmake -DOUTPUT=file.cpp -DENTRIES="101|WAVE|/path/click.wav;..." -P embed.cmake
set(arrays "")
set(rows "")
set(index 0)
foreach(entry IN LISTS ENTRIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 number)
    list(GET parts 1 type)
    list(GET parts 2 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "std::byte{0x\\1}," bytes "${hex}")
    string(REGEX REPLACE "(([^,]*,){12})" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "alignas(4) const std::byte resource${index}[${size}] = {\n    ${bytes}\n};\n\n")
    string(APPEND rows "    {${number}, \"${type}\", resource${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from the files in resources/; do not edit.
#include \"platform/embedded_resources.h\"

namespace platform {
namespace {

${arrays}const Resource table[] = {
${rows}};

}  // namespace

const std::span<const Resource> ResourceTable{table};

}  // namespace platform
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
