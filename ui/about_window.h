// SPDX-License-Identifier: MIT
// The passive "About and Help" window: who made the program, how to use the clock. It has
// no handlers of its own and changes nothing in the clock.
#pragma once

#include <array>

#include "platform/forms.h"

namespace tempolino {

class AboutForm : public platform::Form {
  public:
    AboutForm();

    platform::PictureBox Picture1;
    platform::Label Label2;
    platform::Label Label3;
    std::array<platform::Label, 5> Label1;  // by index; on the window 4, 0, 1, 2, 3 from the top
};

}  // namespace tempolino
