#include "framework/jobs/counter.h"

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/output.h"
#include "platform/clock.h"

namespace {

// Millisecond values wrap around 32 bits; the arithmetic is done unsigned so
// that wrapping is defined.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void VelaCounter::Reset(int32_t ms) {
  time_ = ms;
  delta_ = 0;
  paused_ = 0;
  first_ = 1;
}

uint32_t VelaCounter::Advance() {
  uint32_t now = platform::NowMs();
  if (first_) {
    delta_ = 0;
    first_ = 0;
  } else {
    delta_ = static_cast<int32_t>(now - last_);
  }
  if (paused_) delta_ = 0;
  time_ = WrapAdd(time_, delta_);
  last_ = now;
  return now;
}

VelaTimeCounter::VelaTimeCounter() : counter_(VelaIfSingleton<IGCounter>::Get(vela_id::kCounter)) {
  if (!counter_) ShowSystemError("VelaTimeCounter:ベースとなるカウンターがセットされていません");
  last_ = Now();
}

int32_t VelaTimeCounter::Now() const { return counter_ ? counter_->GetTime() : last_; }

void VelaTimeCounter::Set(int32_t ms, int32_t tag) {
  tag_ = tag;
  SetElapsed(ms);
}

void VelaTimeCounter::SetElapsed(int32_t ms) {
  elapsed_ = ms;
  last_ = Now();
}

int32_t VelaTimeCounter::Get() {
  int32_t now = Now();
  if (now != last_) {
    if (!paused_) elapsed_ = WrapAdd(elapsed_, WrapSub(now, last_));
    last_ = now;
  }
  return elapsed_;
}

// Reading first settles the time before the change: what ran before a pause
// counts, what passed during it does not.
void VelaTimeCounter::SetPaused(bool paused) {
  Get();
  paused_ = paused ? 1 : 0;
}
