// The frame counter and the time counters measured on it.
#include "framework/jobs/counter.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/jobs/job_support.h"
#include "framework/jobs/root_job.h"

namespace jobtest {
namespace {

// The exact report text that CountMessages looks for when a time counter finds no frame counter
// registered.
constexpr const char kNoCounter[] = "VelaTimeCounter:ベースとなるカウンターがセットされていません";

// The counter is made but not registered until Register, so the last test can build a time counter
// with none present.
class FrameCounterTest : public ManagedTest {
 protected:
  FrameCounterTest() {
    platform::SetClockSource([this] { return now; });
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
  }
  void Register() { VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get()); }
  // One frame of ms milliseconds of system time.
  void Frame(uint32_t ms) {
    now += ms;
    counter->Advance();
  }

  uint32_t now = 5000;
  ref_ptr<IGCounter> counter;
};

TEST_F(FrameCounterTest, TheFactoriesMakeTheCounterAndTheRootJob) {
  EXPECT_TRUE(counter);
  EXPECT_TRUE(VelaCreate<IGRootJob>(vela_id::kRootJobClass));
}

TEST_F(FrameCounterTest, AdvanceAddsTheSystemTimeSinceTheLastAdvance) {
  counter->Reset(100);
  // Advance returns the clock reading it took; the 5000 here is the fixture's starting clock
  // value, not time counted.
  EXPECT_EQ(counter->Advance(), 5000u);  // the first advance after a reset counts nothing
  EXPECT_EQ(counter->GetDelta(), 0);
  EXPECT_EQ(counter->GetTime(), 100);
  Frame(16);
  EXPECT_EQ(counter->GetDelta(), 16);
  EXPECT_EQ(counter->GetTime(), 116);

  // While paused, frames add 0, and the 40 ms are never counted later: 116 + 10 gives 126.
  counter->SetPaused(1);
  EXPECT_EQ(counter->IsPaused(), 1);
  Frame(40);
  EXPECT_EQ(counter->GetDelta(), 0);
  EXPECT_EQ(counter->GetTime(), 116);
  counter->SetPaused(0);
  Frame(10);
  EXPECT_EQ(counter->GetTime(), 126);  // the paused interval stays uncounted

  counter->SetPaused(1);
  counter->Reset(0);  // a reset also ends a pause
  EXPECT_EQ(counter->IsPaused(), 0);
  EXPECT_EQ(counter->GetTime(), 0);
  Frame(30);
  EXPECT_EQ(counter->GetDelta(), 0);
}

TEST_F(FrameCounterTest, TimeWrapsAroundLikeTheSystemClock) {
  now = 0xFFFFFFF0u;
  counter->Reset(INT32_MAX - 5);
  counter->Advance();
  // The clock goes from 0xFFFFFFF0 to 0x10, and the delta still comes out as 0x20 through unsigned
  // subtraction. Game time INT32_MAX - 5 + 0x20 passes INT32_MAX and wraps, as the int32 cast
  // expects.
  Frame(0x20);  // the system clock wraps past zero
  EXPECT_EQ(counter->GetDelta(), 0x20);
  EXPECT_EQ(counter->GetTime(), static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) + 0x1Bu));
}

TEST_F(FrameCounterTest, TimeCountersMeasureGameTime) {
  counter->Reset(0);
  counter->Advance();
  Register();
  // A time counter starts at 0 at the game time it is made, so 16 + 17 reads 33.
  VelaTimeCounter timer;
  EXPECT_EQ(timer.Get(), 0);
  Frame(16);
  Frame(17);
  EXPECT_EQ(timer.Get(), 33);

  timer.Set(1000, 7);
  EXPECT_EQ(timer.GetTag(), 7);
  EXPECT_EQ(timer.Get(), 1000);
  Frame(5);
  EXPECT_EQ(timer.Get(), 1005);
  // SetElapsed sets the reading itself: -20 plus the next 20 ms gives 0, and the tag set by Set is
  // kept.
  timer.SetElapsed(-20);
  Frame(20);
  EXPECT_EQ(timer.Get(), 0);
  EXPECT_EQ(timer.GetTag(), 7);
  timer.SetTag(9);
  EXPECT_EQ(timer.GetTag(), 9);
  EXPECT_TRUE(output_.boxes.empty());
}

// Both counters read the frame counter's game time, so its 500 ms pause is skipped by both: 10 +
// 10 = 20.
TEST_F(FrameCounterTest, APausedFrameCounterIsSkippedByEveryTimeCounter) {
  counter->Reset(0);
  counter->Advance();
  Register();
  VelaTimeCounter first, second;
  Frame(10);
  EXPECT_EQ(first.Get(), 10);
  counter->SetPaused(1);
  Frame(500);  // long work between frames
  counter->SetPaused(0);
  Frame(10);
  EXPECT_EQ(first.Get(), 20);
  EXPECT_EQ(second.Get(), 20);
}

// Only the counter's own paused span is left out: 10 ms before plus 5 after gives 15, and the 200
// ms between are skipped.
TEST_F(FrameCounterTest, APausedTimeCounterSkipsTheTimeOfItsPause) {
  counter->Reset(0);
  counter->Advance();
  Register();
  VelaTimeCounter timer;
  Frame(10);
  timer.SetPaused(true);  // the 10 ms before the pause still count
  EXPECT_TRUE(timer.IsPaused());
  Frame(100);
  Frame(100);
  timer.SetPaused(false);
  Frame(5);
  EXPECT_EQ(timer.Get(), 15);
}

// Making a counter with no frame counter reports once, and Get then returns just what Set gave.
TEST_F(FrameCounterTest, ATimeCounterWithoutAFrameCounterReportsAndStaysStill) {
  VelaTimeCounter timer;
  EXPECT_EQ(CountMessages(kNoCounter), 1);
  timer.Set(50, 1);
  EXPECT_EQ(timer.Get(), 50);
}

}  // namespace
}  // namespace jobtest
