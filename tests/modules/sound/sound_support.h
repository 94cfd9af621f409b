// Shared helpers of the sound module's tests: WAV files written by the test,
// a game folder mapped by the stream manager, a PCM device whose mixer the
// test drives itself (one game frame per mixed block, as the game would), and
// measures of the mixed output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "framework/component/interface_mng.h"
#include "modules/sound/pcm_device.h"
#include "platform/message_box.h"
#include "storage/classes.h"
#include "storage/stream_mng.h"
#include "storage/stream_support.h"

namespace sound_test {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<float>;  // interleaved stereo

struct WavFormat {
  uint16_t tag = 1;  // 1 PCM, 3 float
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
};

// A WAV file with a 16-byte fmt chunk and the data as given.
inline Bytes WavFile(const WavFormat& format, const Bytes& data) {
  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  vela_bytes::AppendLE32(&out, 16);
  uint16_t align = static_cast<uint16_t>(format.channels * format.bits / 8);
  uint8_t fields[16];
  vela_bytes::WriteLE16(fields, format.tag);
  vela_bytes::WriteLE16(fields + 2, format.channels);
  vela_bytes::WriteLE32(fields + 4, format.rate);
  vela_bytes::WriteLE32(fields + 8, format.rate * align);
  vela_bytes::WriteLE16(fields + 12, align);
  vela_bytes::WriteLE16(fields + 14, format.bits);
  out.insert(out.end(), fields, fields + 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  vela_bytes::AppendLE32(&out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  vela_bytes::WriteLE32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

inline Bytes Pcm16(const std::vector<int16_t>& samples) {
  Bytes out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) vela_bytes::WriteLE16(&out[i * 2], static_cast<uint16_t>(samples[i]));
  return out;
}

// 16-bit stereo frames of one level on each side, at 44.1 kHz.
inline Bytes LevelWav(size_t frames, int16_t left, int16_t right) {
  std::vector<int16_t> samples;
  for (size_t i = 0; i < frames; ++i) samples.insert(samples.end(), {left, right});
  return WavFile({1, 2, 44100, 16}, Pcm16(samples));
}

// 16-bit mono at 44.1 kHz whose frame i holds i - offset (wrapping at 16
// bits): each frame follows from the one before it.
inline int16_t RampSample(size_t frame, int offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(frame) - offset));
}

inline Bytes RampWav(size_t frames, int offset) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = RampSample(i, offset);
  return WavFile({1, 1, 44100, 16}, Pcm16(samples));
}

// The mixed value of a ramp frame (16-bit to float, as SDL converts).
inline float RampValue(size_t frame, int offset) { return static_cast<float>(RampSample(frame, offset)) / 32768.0f; }

inline float Left(const Samples& s, size_t frame) { return s[frame * 2]; }
inline float Right(const Samples& s, size_t frame) { return s[frame * 2 + 1]; }
inline size_t FrameCount(const Samples& s) { return s.size() / 2; }

// Root mean square of one side (0 left, 1 right) over frames [from, to).
inline double Rms(const Samples& s, size_t from, size_t to, int side) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double{s[i * 2 + side]} * s[i * 2 + side];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

inline bool AllZero(const Samples& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, FrameCount(s));
  return std::all_of(s.begin() + static_cast<long>(from * 2), s.begin() + static_cast<long>(to * 2),
                     [](float v) { return v == 0.0f; });
}

// The last frame that is not silent on either side, plus one (0 if none).
inline size_t SoundingLength(const Samples& s) {
  for (size_t i = FrameCount(s); i > 0; --i)
    if (Left(s, i - 1) != 0 || Right(s, i - 1) != 0) return i;
  return 0;
}

constexpr uint32_t kBlock = 1024;

inline uint32_t Ms(uint32_t ms) { return ms * 441 / 10; }

// A game folder with "se", "music" and "voice" mapped, a device without
// output, and the system errors shown meanwhile.
class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scope_.Started());
    for (const char* folder : {"se", "music", "voice"}) {
      std::filesystem::create_directories(root_.Path() / folder);
      VelaGetStreamMng()->SetFolder(folder, (root_.Path() / folder).string());
    }
    platform::SetMessageBoxHook([this](std::string_view title, std::string_view text, platform::BoxKind) {
      reports_.push_back(std::string(title) + "|" + std::string(text));
      return platform::BoxAnswer::kOk;
    });
    platform::SetDebugOutputHook([this](std::string_view text) { debug_ += text; });
  }
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    platform::SetDebugOutputHook(nullptr);
  }

  // How often the debugger output said that the sound file is not there (a
  // missing sound is skipped without a box).
  int Skipped(const std::string& name) const {
    int count = 0;
    const std::string line = "ファイルが開けません " + name + "\n";
    for (size_t at = debug_.find(line); at != std::string::npos; at = debug_.find(line, at + 1)) ++count;
    return count;
  }

  // Writes a file of the game by its logical name ("se/a.wav").
  void WriteSound(const std::string& name, const Bytes& bytes) {
    stream_test::WriteFileBytes(root_.Path() / name, bytes);
  }

  ref_ptr<IGPcmVoice> Voice() {
    IGPcmVoice* voice = nullptr;
    EXPECT_EQ(device_->CreateVoice(&voice), S_OK);
    return ref_ptr<IGPcmVoice>::Adopt(voice);
  }

  // A voice that plays the file from the start (flags of Play).
  ref_ptr<IGPcmVoice> Playing(const std::string& name, uint32_t flags = 0) {
    ref_ptr<IGPcmVoice> voice = Voice();
    EXPECT_EQ(voice->Open(name.c_str(), 0), S_OK) << name;
    EXPECT_EQ(voice->Play(flags), S_OK) << name;
    return voice;
  }

  // Mixes frames in blocks as the audio callback would; with game_frames,
  // the game runs one frame (the device's per-frame work) before each block.
  Samples Render(uint32_t frames, bool game_frames = true) {
    Samples out(size_t{frames} * 2);
    for (uint32_t done = 0; done < frames;) {
      if (game_frames) Frame();
      uint32_t count = std::min(kBlock, frames - done);
      device_->Mixer().Mix(out.data() + size_t{done} * 2, count);
      done += count;
    }
    return out;
  }

  // One game frame of the sound devices, in the order the application runs
  // them.
  virtual void Frame() { device_->Frame(); }

  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
  stream_test::TempDir root_;
  ref_ptr<VelaPcmDevice> device_{new VelaPcmDevice()};
  std::vector<std::string> reports_;  // the boxes shown
  std::string debug_;                 // the debugger output
};

}  // namespace sound_test
