// The program's own resources, found by number and type name as the program asks for them.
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

// The bytes of resource `number` of type `type`, exactly as they were built into the
// program, or an empty span when there is no such resource.
std::span<const std::byte> LoadResource(int number, std::string_view type);

// The table the program is built with; defined by the generated resource source.
extern const std::span<const Resource> ResourceTable;

}  // namespace platform
