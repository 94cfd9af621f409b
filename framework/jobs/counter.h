// The game's clock: the frame counter, advanced once per Step, and the time
// counters that measure intervals of game time on it.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"

class IGCounter : public IUnknown {
 public:
  // Starts game time at ms; the next Advance counts nothing.
  virtual void Reset(int32_t ms) = 0;
  virtual int32_t GetTime() = 0;
  // What the last Advance added.
  virtual int32_t GetDelta() = 0;
  // While paused, Advance adds nothing to game time.
  virtual void SetPaused(uint8_t paused) = 0;
  virtual uint8_t IsPaused() = 0;
  // Adds the system time elapsed since the last advance; returns the system time.
  virtual uint32_t Advance() = 0;
};

class VelaCounter final : public VelaTracked<IGCounter> {
 public:
  void Reset(int32_t ms) override;
  int32_t GetTime() override { return time_; }
  int32_t GetDelta() override { return delta_; }
  void SetPaused(uint8_t paused) override { paused_ = paused; }
  uint8_t IsPaused() override { return paused_; }
  uint32_t Advance() override;

 private:
  int32_t time_ = 0;
  int32_t delta_ = 0;
  uint8_t paused_ = 0;
  uint32_t last_ = 0;
  uint8_t first_ = 1;
};

// Milliseconds of game time measured on the application's frame counter.
// Time is taken in when the counter is read; frames in which the frame
// counter was paused, or this counter was, do not count.
class VelaTimeCounter {
 public:
  VelaTimeCounter();

  void Set(int32_t ms, int32_t tag);
  void SetElapsed(int32_t ms);
  void SetTag(int32_t tag) { tag_ = tag; }
  int32_t GetTag() const { return tag_; }
  int32_t Get();
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_ != 0; }

 private:
  int32_t Now() const;

  int32_t tag_ = 0;
  int32_t elapsed_ = 0;
  int32_t last_ = 0;
  uint8_t paused_ = 0;
  IGCounter* counter_ = nullptr;
};
