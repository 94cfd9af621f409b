// Reading a 16 MiB archive entry from start to end, against reading the same
// bytes from a plain file. Both files stay in the system's cache after the
// first pass, so the figures compare the engine's own work: the archive's
// chunk reads and deciphering against plain buffered reads. The secure module
// is taken from module/ next to this program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "platform/library.h"
#include "storage/archive.h"
#include "storage/classes.h"
#include "storage/file_stream.h"

namespace {

constexpr uint32_t kEntrySize = 16u << 20;

// The manager, the module and the two files, made once for the program.
class Fixture {
 public:
  Fixture() {
    char pattern[] = "/tmp/vela_bench_archive_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::string module = platform::ProgramFolder() + "module/secure.so";
    if (!scope_.Started() || Failed(GetInterfaceMng()->LoadModule(module.c_str()))) return;

    std::vector<uint8_t> bytes(kEntrySize);
    std::mt19937 random(1);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    std::FILE* plain = std::fopen(PlainPath().c_str(), "wb");
    if (!plain || std::fwrite(bytes.data(), 1, bytes.size(), plain) != bytes.size()) return;
    std::fclose(plain);
    ref_ptr<VelaArchive2> archive(new VelaArchive2());
    ready_ = Succeeded(archive->Create(ArchivePath().c_str())) &&
             Succeeded(archive->AddMemory("data/entry.bin", bytes.data(), kEntrySize)) && Succeeded(archive->Finish());
  }
  ~Fixture() {
    std::remove(PlainPath().c_str());
    std::remove(ArchivePath().c_str());
    std::remove(folder_.c_str());
  }

  bool Ready() const { return ready_; }
  std::string PlainPath() const { return folder_ + "/plain.bin"; }
  std::string ArchivePath() const { return folder_ + "/data.arc"; }

 private:
  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
  std::string folder_;
  bool ready_ = false;
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

uint64_t ReadToEnd(IGStream* stream, std::vector<uint8_t>* piece) {
  uint64_t total = 0;
  while (uint32_t got = stream->Read(piece->data(), static_cast<uint32_t>(piece->size()))) total += got;
  return total;
}

void BM_PlainFile(benchmark::State& state) {
  if (!Files().Ready()) return state.SkipWithError("cannot make the files or load the secure module");
  std::vector<uint8_t> piece(state.range(0));
  for (auto _ : state) {
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    file->Open(Files().PlainPath().c_str(), "rb");
    if (ReadToEnd(file.get(), &piece) != kEntrySize) return state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntrySize);
}
// Pieces of 4 KiB (a decoder reading as it goes) and 64 KiB (bulk reads).
BENCHMARK(BM_PlainFile)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

void BM_ArchiveEntry(benchmark::State& state) {
  if (!Files().Ready()) return state.SkipWithError("cannot make the files or load the secure module");
  std::vector<uint8_t> piece(state.range(0));
  for (auto _ : state) {
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    file->Open(Files().ArchivePath().c_str(), "rb");
    ref_ptr<VelaArchive2> archive(new VelaArchive2());
    IGStream* entry = nullptr;
    if (Failed(archive->Open(file.get())) || Failed(archive->OpenEntry("data/entry.bin", &entry)))
      return state.SkipWithError("cannot open the entry");
    ref_ptr<IGStream> held = ref_ptr<IGStream>::Adopt(entry);
    if (ReadToEnd(held.get(), &piece) != kEntrySize) return state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntrySize);
}
BENCHMARK(BM_ArchiveEntry)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
