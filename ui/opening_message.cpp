// SPDX-License-Identifier: MIT
#include "ui/opening_message.h"

#include <algorithm>

namespace tempolino {

int MessageNumber(float u) {
    // In double: in single precision u * 4 + 1 rounds up to 5 for the largest u below 1.
    const int number = static_cast<int>(static_cast<double>(u) * 4.0 + 1.0);
    return std::clamp(number, 1, static_cast<int>(kOpeningMessages.size()));
}

std::string_view OpeningMessage(int number) { return kOpeningMessages.at(number - 1); }

}  // namespace tempolino
