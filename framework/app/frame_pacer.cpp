/*
 * Holds the timing state between frames: Arm starts a wait, SetIdle counts still frames,
 * NoteMessage cuts an idle wait back to the frame period, and Left reports what remains.
 */
#include "framework/app/frame_pacer.h"

#include <algorithm>

void VelaFramePacer::Arm(uint32_t now, uint32_t period_ms, uint32_t idle_period_ms) {
  armed_ = now;
  period_ = period_ms;
  // The idle period is never shorter than the frame period: Arm(t, 5, 2) stores 5.
  idle_period_ = std::max(period_ms, idle_period_ms);
  message_ = false;
}

void VelaFramePacer::SetIdle(bool idle) { still_frames_ = idle ? std::min(still_frames_ + 1, 8) : 0; }

uint32_t VelaFramePacer::IdleWait() const {
  const uint32_t longest = std::max(kLongestIdleMs, idle_period_);
  // Left calls this only when still_frames_ is at least 1, so the shift is 0 to 7: with an idle
  // period of 20, one still frame waits 20 ms, two wait 40, and three or more are capped at 50.
  return std::min(idle_period_ << (still_frames_ - 1), longest);
}

uint32_t VelaFramePacer::Left(uint32_t now) const {
  const uint32_t waited = now - armed_;  // wraps with the clock
  const uint32_t due = still_frames_ > 0 && !message_ ? IdleWait() : period_;
  return waited >= due ? 0 : due - waited;
}
