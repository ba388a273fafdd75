// SPDX-License-Identifier: MIT
// Input a display server holds back from Qt until it is asked (see TakeInWaitingInput).
#pragma once

namespace platform::qt {

class HeldInput {
  public:
    virtual ~HeldInput() = default;
    // Asks the server, and runs Qt's events until its answer is in: every input the server
    // held for the program has then been answered.
    virtual void TakeIn() = 0;
};

}  // namespace platform::qt
