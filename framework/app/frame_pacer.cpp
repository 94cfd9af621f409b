#include "framework/app/frame_pacer.h"

#include <algorithm>

void VelaFramePacer::Arm(uint32_t now, uint32_t period_ms, uint32_t idle_period_ms) {
  armed_ = now;
  period_ = period_ms;
  idle_period_ = std::max(period_ms, idle_period_ms);
  idle_ = false;
  message_ = false;
}

uint32_t VelaFramePacer::Left(uint32_t now) const {
  const uint32_t waited = now - armed_;  // wraps with the clock
  const uint32_t due = idle_ && !message_ ? idle_period_ : period_;
  return waited >= due ? 0 : due - waited;
}
