/*
 * NowMs reads a replaceable source, or else the steady clock truncated to 32 bits, so it wraps
 * about every 49.7 days; the rest gives sleeping and local calendar time.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {
std::function<uint32_t()> g_source;
}

uint32_t NowMs() {
  // A source set through SetClockSource replaces the steady clock; setting an empty function
  // brings the steady clock back.
  if (g_source) return g_source();
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(ms);
}

void SetClockSource(std::function<uint32_t()> source) { g_source = std::move(source); }

void SleepMs(uint32_t ms) {
  // A sleep of 0 only yields the thread.
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalDateTime NowLocal() { return LocalTimeOf(static_cast<int64_t>(std::time(nullptr))); }

LocalDateTime LocalTimeOf(int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&moment, &parts);
  // tm_year counts from 1900 and tm_mon from 0, so month 0 becomes month 1.
  return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace platform
