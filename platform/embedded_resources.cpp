// SPDX-License-Identifier: MIT
#include "platform/embedded_resources.h"

#include "platform/resources.h"

namespace platform {

std::span<const std::byte> LoadResource(int number, std::string_view type) {
    for (const Resource& r : ResourceTable) {
        if (r.number == number && r.type == type) return r.bytes;
    }
    return {};
}

}  // namespace platform
