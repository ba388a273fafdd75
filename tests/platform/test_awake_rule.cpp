// SPDX-License-Identifier: MIT
// The rule of keeping the screen awake, which every backend's ways are held by: only
// changes reach them, nothing is held after the form has closed, and going lets go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace {

class Ways final : public platform::AwakeWays {
  public:
    explicit Ways(std::string* calls) : calls_(calls) {}
    void Hold(bool hold) override { *calls_ += hold ? "H" : "L"; }

  private:
    std::string* calls_;
};

struct Case {
    std::string steps;  // 1: Set(true), 0: Set(false), c: the form closes, x: the rule goes
    std::string calls;  // H: held, L: let go
};

class AwakeRule : public testing::TestWithParam<Case> {};

TEST_P(AwakeRule, HoldsAndLetsGoOnlyOnAChange) {
    std::string calls;
    auto rule = std::make_unique<platform::AwakeRule>(std::make_unique<Ways>(&calls));
    for (const char step : GetParam().steps) {
        switch (step) {
            case '1':
                rule->Set(true);
                break;
            case '0':
                rule->Set(false);
                break;
            case 'c':
                rule->FormClosed();
                break;
            case 'x':
                rule.reset();
                break;
        }
    }
    EXPECT_EQ(calls, GetParam().calls) << "steps " << GetParam().steps;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AwakeRule,
    testing::Values(Case{"", ""}, Case{"x", ""}, Case{"0000", ""}, Case{"1111", "H"},
                    Case{"1010", "HLHL"}, Case{"110011", "HLH"},
                    // Closing lets go, and a handler still running as it closed asks in vain.
                    Case{"1c", "HL"}, Case{"1c1", "HL"}, Case{"c1", ""}, Case{"1c0c", "HL"},
                    // Going lets go of what is held, and only that.
                    Case{"1x", "HL"}, Case{"10x", "HL"}, Case{"1cx", "HL"}));

}  // namespace
