// LZSS encode and decode speed on scenario-like text: CSV rows of Japanese
// dialogue in the program's code page (CP932), as scenario files and the
// CDB forms of save data hold them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "storage/lzss.h"

namespace {

// The text is built from a generator with a fixed seed, so every call returns the same bytes and
// each run measures the same input. Rows are appended until the text reaches size; resize then
// cuts the last row short, possibly inside a multi-byte character, so the result is exactly size
// bytes.
std::vector<uint8_t> ScenarioText(size_t size) {
  static const char* const kSpeakers[] = {"", "【主人公】", "【美咲】", "【先生】", "【？？？】"};
  static const char* const kLines[] = {
      "「おはよう。今日もいい天気だね」",           "「……え？　そんなこと、聞いてないよ」",
      "窓の外では、桜の花びらが静かに舞っていた。", "「放課後、屋上で待ってるから」",
      "僕は小さくため息をついて、教科書を閉じた。", "「ねえ、覚えてる？　あの夏の約束」",
      "チャイムが鳴り、教室がざわめき始める。",
  };
  static const char* const kWords[] = {
      "私",     "君",     "先輩",       "今日",     "明日",     "昨日",     "学校",     "図書館",   "駅前",
      "夕焼け", "雨",     "風",         "手紙",     "約束",     "は",       "が",       "を",       "に",
      "で",     "と",     "も",         "から",     "まで",     "静かに",   "ずっと",   "少しだけ", "本当に",
      "歩いた", "笑った", "待っていた", "思い出す", "見つめる", "忘れない", "走り出す", "、",       "…"};
  static const char* const kPictures[] = {"bg01_classroom", "bg02_rooftop", "bg03_street_evening", ""};
  // Every choice below draws from this one generator, so changing the order or number of draws
  // changes the whole text and its compression ratio.
  std::mt19937 random(2024);
  // Half the lines come from a few set phrases, half are put together from
  // words, which gives about the compression of real scenario text.
  auto line = [&]() {
    if (random() % 2 == 0) return std::string(kLines[random() % std::size(kLines)]);
    std::string made;
    // Each made line has between 4 and 12 words, since random() % 9 gives 0 to 8.
    for (int words = 4 + static_cast<int>(random() % 9); words > 0; --words)
      made += kWords[random() % std::size(kWords)];
    return made + "。";
  };
  std::string text = "ラベル,背景,立ち絵,名前,本文,効果\r\n";
  for (int row = 0; text.size() < size; ++row) {
    // A label row opens every 40th row, starting at row 0: rows 0, 40 and 80 get *scene0, *scene1
    // and *scene2.
    if (row % 40 == 0) text += "*scene" + std::to_string(row / 40) + ",,,,,\r\n";
    text += ",";
    text += kPictures[random() % std::size(kPictures)];
    text += ",st_misaki_0" + std::to_string(random() % 4) + ",";
    text += kSpeakers[random() % std::size(kSpeakers)];
    text += ",";
    text += line();
    // On average one row in five names a sound effect.
    text += random() % 5 == 0 ? ",se/se_select01.wav\r\n" : ",\r\n";
  }
  text.resize(size);
  return std::vector<uint8_t>(text.begin(), text.end());
}

constexpr size_t kTextSize = 1 << 20;

void BM_LzssEncode(benchmark::State& state) {
  const std::vector<uint8_t> plain = ScenarioText(kTextSize);
  // The buffer is sized for the worst case, so Encode has room even for text that does not
  // compress.
  std::vector<uint8_t> coded(VelaLZSS::MaxEncodedSize(kTextSize));
  VelaLZSS coder;
  uint32_t coded_size = 0;
  for (auto _ : state) {
    coder.Encode(plain.data(), kTextSize, coded.data(), static_cast<uint32_t>(coded.size()), &coded_size);
    benchmark::DoNotOptimize(coded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextSize);
  // The ratio is coded bytes per plain byte from the last pass: 400 KiB coded from 1 MiB gives
  // about 0.39.
  state.counters["ratio"] = static_cast<double>(coded_size) / kTextSize;
}
BENCHMARK(BM_LzssEncode)->Unit(benchmark::kMillisecond);

void BM_LzssDecode(benchmark::State& state) {
  const std::vector<uint8_t> plain = ScenarioText(kTextSize);
  VelaLZSS coder;
  std::vector<uint8_t> coded;
  uint32_t coded_size = 0;
  coder.Encode(plain.data(), kTextSize, &coded, &coded_size);
  std::vector<uint8_t> decoded(kTextSize);
  uint32_t consumed = 0;
  for (auto _ : state) {
    coder.Decode(coded.data(), coded_size, decoded.data(), kTextSize, &consumed);
    benchmark::DoNotOptimize(decoded.data());
  }
  // Only the last decode is compared with the text; the check runs after the timed loop, so it
  // adds nothing to the measured time.
  if (decoded != plain) state.SkipWithError("decoding differs from the text");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextSize);
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

}  // namespace
