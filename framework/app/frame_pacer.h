// When the next frame is due. A frame is due one frame period after the
// previous one. While nothing changes on the screen (the last frame drew
// nothing, no fade runs, no key is held), the game paces as it does in the
// background: the next frame may wait the idle period, and after a still
// stretch twice that, up to kLongestIdleMs, unless a message (input, a
// window event) arrives first, which makes it due at once once the frame
// period has passed. So a still screen wakes the program a few dozen times a
// second instead of two hundred, while input and animation keep the full
// frame rate; what waits for game time (an auto page, a timed notice) ends
// at most one idle wait late. Sound does not depend on it: the mixer fades
// and plays on its own thread, two seconds ahead.
#pragma once

#include <cstdint>

class VelaFramePacer {
 public:
  // The longest a frame waits on a still screen (unless the idle period is
  // longer).
  static constexpr uint32_t kLongestIdleMs = 50;

  // The wait for a frame ended at now (ms): arm the timer for the next one.
  void Arm(uint32_t now, uint32_t period_ms, uint32_t idle_period_ms);
  // Whether the frame just run changed nothing.
  void SetIdle(bool idle);
  // A message was taken while waiting.
  void NoteMessage() { message_ = true; }
  // How long the wait may still sleep at now; 0 when the frame is due.
  uint32_t Left(uint32_t now) const;

 private:
  uint32_t IdleWait() const;

  uint32_t armed_ = 0;
  uint32_t period_ = 0;
  uint32_t idle_period_ = 0;
  int32_t still_frames_ = 0;  // idle frames in a row
  bool message_ = false;
};
