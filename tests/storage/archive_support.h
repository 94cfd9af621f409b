// Shared helpers of the archive and stream manager tests: the interface
// manager with the built secure module, archives built in memory or on disk,
// and whole-entry reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/component/interface_mng.h"
#include "storage/archive.h"
#include "storage/classes.h"
#include "storage/mem_stream.h"
#include "storage/stream_support.h"

namespace archive_test {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::pair<std::string, Bytes>>;

constexpr const char kSecureModule[] = VELA_MODULE_DIR "/secure.so";

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A growable memory stream holding a copy of the bytes, at position 0.
inline ref_ptr<VelaMemStream> MemoryOf(const Bytes& bytes) {
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Seek(0);
  return stream;
}

// The archive's bytes, entries added in order.
inline Bytes BuildArchive(const Entries& entries, VelaArchiveFormat format = VelaArchiveFormat::k21) {
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  archive->SetCreateFormat(format);
  EXPECT_EQ(archive->CreateOnStream(out.get()), S_OK);
  for (const auto& [name, bytes] : entries)
    EXPECT_EQ(archive->AddMemory(name, bytes.data(), static_cast<uint32_t>(bytes.size())), S_OK) << name;
  EXPECT_EQ(archive->Finish(), S_OK);
  return stream_test::ReadAll(out.get());
}

inline void WriteArchiveFile(const std::filesystem::path& path, const Entries& entries,
                             VelaArchiveFormat format = VelaArchiveFormat::k21) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  stream_test::WriteFileBytes(path, BuildArchive(entries, format));
}

// The archive opened over a copy of the bytes; null when Open fails.
inline ref_ptr<VelaArchive2> OpenBytes(const Bytes& bytes) {
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  if (Failed(archive->Open(MemoryOf(bytes).get()))) return nullptr;
  return archive;
}

inline ref_ptr<IGStream> OpenEntry(IGArchive* archive, const std::string& name) {
  IGStream* raw = nullptr;
  if (!archive || Failed(archive->OpenEntry(name, &raw))) return nullptr;
  return ref_ptr<IGStream>::Adopt(raw);
}

// The manager with the secure module; tests skip when it was not built.
class SecureFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scope_.Started());
    if (!std::filesystem::exists(kSecureModule)) GTEST_SKIP() << "the secure module was not built";
    ASSERT_TRUE(Succeeded(GetInterfaceMng()->LoadModule(kSecureModule)));
  }

 private:
  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
};

}  // namespace archive_test
