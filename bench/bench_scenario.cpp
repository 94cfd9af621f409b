// Scenario engine speed: CSV parsing, loading a large scenario file and the
// interpreter's rows per second.
#include <benchmark/benchmark.h>

#include <string>

#include "scenario/csv_read.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"

namespace {

// A scenario file of page rows like a writer's: numbered lines, Japanese
// text, names, a few quoted command cells.
std::string MakeScenario(int rows) {
  std::string text = "%line%,%seq%,%bg%,%st0_name%,%st0_face%,%music%,%voice%,%name%,%text%,%effect%\r\n";
  text += "1,@start,,,,,,,,\r\n";
  for (int i = 2; i <= rows; ++i) {
    if (i % 10 == 0) {
      text += std::to_string(i) + ",\"$fset score, " + std::to_string(i) + "\",,,,,,,,\r\n";
      continue;
    }
    text += std::to_string(i) + ",,3,hana,2,,v" + std::to_string(i) +
            ".wav,花子,「今日はいい天気ですね。どこかへ出かけましょうか、太郎さん」,\"<se file=\"\"a.wav\"\" "
            "vol=-100>\"\r\n";
  }
  return text;
}

void BM_ParseCsv(benchmark::State& state) {
  const std::string text = MakeScenario(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    VelaCsvRead table;
    benchmark::DoNotOptimize(table.ParseCsv(text.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AppendFile100k(benchmark::State& state) {
  std::string text = MakeScenario(100000);
  for (auto _ : state) {
    ref_ptr<VelaScenario> engine(new VelaScenario());
    ref_ptr<VelaMemStream> stream(new VelaMemStream(text.data(), static_cast<uint32_t>(text.size())));
    benchmark::DoNotOptimize(engine->AppendFile(stream.get(), "big"));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_AppendFile100k)->Unit(benchmark::kMillisecond);

void BM_InterpreterLoop(benchmark::State& state) {
  const int loops = static_cast<int>(state.range(0));
  std::string text = "%line%,%seq%\r\n1,@start\r\n2,*loop\r\n3,\"$fadd i, 1\"\r\n4,\"$fadd j, 2\"\r\n";
  // "\x81\xAB" is the continuation mark in CP932.
  text += "5,\"$cmp i, <, " + std::to_string(loops) + "\"\r\n\x81\xAB,$true\r\n\x81\xAB,$go loop\r\n";
  ref_ptr<VelaScenario> engine(new VelaScenario());
  engine->Initialize(nullptr, false);  // declares the built-in variables
  ref_ptr<VelaMemStream> stream(new VelaMemStream(text.data(), static_cast<uint32_t>(text.size())));
  engine->AppendFile(stream.get(), "loop");
  engine->SetErrorEcho(false);
  for (auto _ : state) {
    engine->NewGame("");
    engine->DeclareVariable("i", true, 0, true);
    engine->DeclareVariable("j", true, 0, true);
    engine->Go("start");
    engine->Play(nullptr);
    if (engine->GetVariable("i") != loops) state.SkipWithError("the loop did not run");
  }
  // Six rows per round: the label, two additions, the comparison, $true, $go.
  state.SetItemsProcessed(state.iterations() * loops * 6);
}
BENCHMARK(BM_InterpreterLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
