// SPDX-License-Identifier: MIT
// The quotation shown below the clocks, chosen once at each start.
#pragma once

#include <array>
#include <string_view>

namespace tempolino {

inline constexpr std::array<std::string_view, 4> kOpeningMessages{
    "Love your neighbour as yourself.  (Mark 12:31)",
    "Life is more than food, and the body is more than clothes. Consider the raven: They do "
    "not sow or reap, they have no storeroom or barn; yet God feeds them. (Luke 12:23-24)",
    "If your brother sins, rebuke him, and if he repents, forgive him.  If he sins against you "
    "seven times in a day, and seven times comes back to you and says, 'I repent,' forgive "
    "him. (Luke 17:3-4)",
    "The kingdom of God does not come with your careful observation, nor will people say ,'Here "
    "it is,' or 'There it is,' because the kingdom of God is within you.  (Luke 17:20-21)",
};

// The number (1 to 4) of the message picked by a draw `u` in [0, 1): each quarter of the
// range picks one message.
int MessageNumber(float u);

// The message with that number.
std::string_view OpeningMessage(int number);

}  // namespace tempolino
