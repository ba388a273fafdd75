// SPDX-License-Identifier: MIT
// Resources built into the program as arrays (where the toolkit has no resources of its
// own); resources/embed.cmake generates the table from the files in resources/.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace platform {

struct Resource {
    int number;
    std::string_view type;
    std::span<const std::byte> bytes;
};

extern const std::span<const Resource> ResourceTable;

}  // namespace platform
