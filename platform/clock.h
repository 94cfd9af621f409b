// The millisecond clock, with a seam for tests.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds from an arbitrary start; wraps around like a 32-bit tick count.
uint32_t NowMs();

// Replaces the clock (tests); an empty function restores the system clock.
void SetClockSource(std::function<uint32_t()> source);

// Sleeps the thread for the given milliseconds (0 yields).
void SleepMs(uint32_t ms);

}  // namespace platform
