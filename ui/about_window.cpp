// SPDX-License-Identifier: MIT
#include "ui/about_window.h"

namespace tempolino {

namespace {
// Shared by the two lines beside the picture, Label2 and Label3. Their boxes are fixed at 495
// twips high, which is 24.75 points at 20 twips to the point, so a larger size has to be checked
// against the longer text of Label3.
constexpr platform::Font kTitleFont{"MS Sans Serif", 8.25, true};
// Used for Label1 entries 0, 1, 2 and 4. The boxes are placed by hand and leave 105 twips between
// neighbours: entry 0 starts at 2400, is 975 high and so ends at 3375, and entry 1 starts at 3480.
// A size that needs taller boxes means moving every box below as well.
constexpr platform::Font kHelpFont{"MS Sans Serif", 12, false};
// Same face and size as kHelpFont, so only the last value sets the warning, Label1 entry 3, apart
// from the other paragraphs; change the two fonts together to keep them matched. Its box is the
// lowest, ending at 5640 + 975 = 6615 of the 6885 twips given as the form's height.
constexpr platform::Font kWarningFont{"MS Sans Serif", 12, true};
}  // namespace

// In twips: left, top, width, height.
AboutForm::AboutForm()
    : Form("AboutForm", "About and Help", 5910, 6885),
      Picture1(*this, "Picture1", {480, 120, 495, 495}),
      Label2(*this, "Label2", {1320, 120, 3735, 495}, kTitleFont,
             "Tempolino 1.1 by the Tempolino team"),
      Label3(*this, "Label3", {1320, 600, 3975, 495}, kTitleFont,
             "We build small, plain tools that keep out of the way of the game."),
      Label1{
          platform::Label{*this,
                          "Label1(0)",
                          {120, 2400, 5775, 975},
                          kHelpFont,
                          "Clicking the left mouse button indicates that the left player has "
                          "moved and the left clock will stop counting and the right clock will "
                          "begin counting."},
          platform::Label{*this,
                          "Label1(1)",
                          {120, 3480, 5775, 975},
                          kHelpFont,
                          "Clicking the right mouse button indicates that the right player has "
                          "moved and the right clock will stop counting and the left clock will "
                          "begin counting."},
          platform::Label{*this,
                          "Label1(2)",
                          {120, 4560, 5775, 975},
                          kHelpFont,
                          "Reset Clock button will reset the time back to 00:00 for both "
                          "clocks.  The game will start when either the left or the right mouse "
                          "buttons is clicked."},
          platform::Label{*this,
                          "Label1(3)",
                          {120, 5640, 5775, 975},
                          kWarningFont,
                          "Warning:  The mouse cursor must be inside the tempolino interface "
                          "(program) for the mouse clicks to be recorded by the program"},
          platform::Label{*this,
                          "Label1(4)",
                          {120, 1560, 5775, 735},
                          kHelpFont,
                          "This program is intended to use to count time for a chess game.  It "
                          "works the way a chess clock works.  "},
      } {}

}  // namespace tempolino
