// SPDX-License-Identifier: MIT
// The program's clock on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>

#include "platform/steady_clock.h"

namespace platform {
namespace {

// Windows' performance counter and tick count go on through sleep and hibernation; only
// the unbiased interrupt time leaves them out, as Linux's monotonic clock does: a laptop
// that sleeps mid-game charges the sleep to nobody. The precise reading (Windows 10 and
// later) where there is one, else the one Windows 7 has, which moves in timer interrupts.
class UnbiasedClock final : public SteadyClock {
  public:
    UnbiasedClock() {
        for (const wchar_t* library : {L"kernelbase.dll", L"kernel32.dll"}) {
            if (HMODULE module = GetModuleHandleW(library)) {
                precise_ = reinterpret_cast<Read>(reinterpret_cast<void*>(
                    GetProcAddress(module, "QueryUnbiasedInterruptTimePrecise")));
                if (precise_) break;
            }
        }
    }
    time_point Now() const override {
        ULONGLONG hundredNanoseconds = 0;
        if (precise_) {
            precise_(&hundredNanoseconds);
        } else {
            QueryUnbiasedInterruptTime(&hundredNanoseconds);
        }
        using Units = std::chrono::duration<ULONGLONG, std::ratio<1, 10'000'000>>;
        return time_point(
            std::chrono::duration_cast<time_point::duration>(Units(hundredNanoseconds)));
    }

  private:
    using Read = VOID(WINAPI*)(PULONGLONG);
    Read precise_ = nullptr;
};

}  // namespace

const SteadyClock& RealClock() {
    static const UnbiasedClock clock;
    return clock;
}

}  // namespace platform
