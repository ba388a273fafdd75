// SPDX-License-Identifier: MIT
// The program's own resources, found by number and type name as the program asks for them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace platform {

// The bytes of resource `number` of type `type` (a name, whatever its case), exactly as
// they were built into the program, or an empty span when there is no such resource. They
// stay valid while the program runs.
std::span<const std::byte> LoadResource(int number, std::string_view type);

}  // namespace platform
