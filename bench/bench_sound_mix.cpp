// The sound module's mixer as the audio callback runs it: one block of the
// SDL output (1024 frames at 44.1 kHz stereo) from many voices, each with its
// own gain, half of them fading. "core_percent" is the share of one core the
// mixing takes while the sound plays in real time, from the CPU time per
// block (Google Benchmark prints it with the unit "s" of an inverted rate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "modules/sound/mixer.h"

namespace {

constexpr uint32_t kBlock = 1024;
constexpr double kBlockSeconds = static_cast<double>(kBlock) / kVelaMixRate;

void Refill(VelaSampleRing* ring, const std::vector<float>& pattern) {
  for (uint32_t span; ring->Writable() > 0;) {
    float* at = ring->WriteSpan(&span);
    std::copy_n(pattern.begin(), size_t{span} * 2, at);
    ring->Commit(span);
  }
}

void BM_MixVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<float> pattern(size_t{4 * kBlock} * 2);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<float>(std::sin(i * 0.01) * 0.1);
  VelaMixer mixer;
  std::vector<std::unique_ptr<VelaSampleRing>> rings;
  std::vector<VelaMixer::Start> starts;
  for (int i = 0; i < voices; ++i) {
    rings.push_back(std::make_unique<VelaSampleRing>(4 * kBlock));
    Refill(rings.back().get(), pattern);
    VelaMixer::Start start;
    start.channel = mixer.Reserve();
    start.ring = rings.back().get();
    start.gain = VelaGainOfVolume(-(i % 10) * 100);
    if (i % 2) {  // a fade far longer than the run
      start.fade = 0;
      start.fade_frames = 1u << 30;
    }
    starts.push_back(start);
  }
  mixer.StartTogether(starts.data(), voices);
  std::vector<float> out(size_t{kBlock} * 2);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& ring : rings) Refill(ring.get(), pattern);
    state.ResumeTiming();
    mixer.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["core_percent"] = benchmark::Counter(
      kBlockSeconds / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(32)->Arg(64);

}  // namespace
