// SPDX-License-Identifier: MIT
#include "platform/embedded_resources.h"

#include <algorithm>

#include "platform/resources.h"

namespace platform {

namespace {
// Type names compare without regard to case, as Windows' resource loader compares them.
bool SameType(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}
}  // namespace

std::span<const std::byte> LoadResource(int number, std::string_view type) {
    for (const Resource& r : ResourceTable) {
        if (r.number == number && SameType(r.type, type)) return r.bytes;
    }
    return {};
}

}  // namespace platform
