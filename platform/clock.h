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

// A moment of the local calendar (the names of rotating saves carry it).
struct LocalDateTime {
  int year = 0;    // four digits
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-60
};

// The local time of now.
LocalDateTime NowLocal();
// The local time of a moment given in seconds since 1970 (UTC), as the
// system's time zone has it.
LocalDateTime LocalTimeOf(int64_t seconds);

}  // namespace platform
