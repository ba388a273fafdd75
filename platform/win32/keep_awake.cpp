// SPDX-License-Identifier: MIT
// Keeping the screen awake on Windows: the thread's execution state.
#include <memory>

#include "platform/win32/win32.h"  // windows.h, before the headers that build on it

#include "platform/backend.h"

namespace platform {
namespace {

// The display and the system stay on while the flag is held by this thread.
class Win32AwakeWays final : public AwakeWays {
  public:
    void Hold(bool hold) override {
        SetThreadExecutionState(hold ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                                     : ES_CONTINUOUS);
    }
};

}  // namespace

std::unique_ptr<AwakeWays> MakeAwakeWays(Form&, std::string_view, std::string_view) {
    return std::make_unique<Win32AwakeWays>();
}

}  // namespace platform
