// SPDX-License-Identifier: MIT
// The program's resources on Windows: the real ones, built into the executable.
#include "platform/resources.h"

#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

namespace platform {

std::span<const std::byte> LoadResource(int number, std::string_view type) {
    const HMODULE program = GetModuleHandleW(nullptr);
    const HRSRC found =
        FindResourceExW(program, win32::Wide(type).c_str(), MAKEINTRESOURCEW(number),
                        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!found) return {};
    const HGLOBAL loaded = ::LoadResource(program, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::byte*>(bytes), SizeofResource(program, found)};
}

}  // namespace platform
