// Fuzz target: save files. The input is read as it stands by every reader,
// and again as a writer would have finished it: the input's state block is
// taken to be in the clear, and the target enciphers it with the four keys
// of the input's header and fills in the header's check value and the
// trailer's check values, so that mutations reach the sizes, the LZSS
// coding and the trees instead of dying at a check. Nothing may crash, hang
// or read outside the input; a file that reads whole must be written anew
// from what was read and read back to the same trees.
//
// The secure module is loaded from $VELA_MODULE_DIR, else from the folder
// the build names.
//
// fuzz-sources: storage/save_file.cpp storage/lzss.cpp storage/cdb_format.cpp storage/cdb_node.cpp
// fuzz-sources: storage/cdb_data.cpp base/crc32.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/crc32.h"
#include "framework/component/buffer.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/secure.h"
#include "storage/archive.h"
#include "storage/classes.h"
#include "storage/mem_stream.h"
#include "storage/save_file.h"

#ifndef VELA_MODULE_DIR
#define VELA_MODULE_DIR "build/bin/module"
#endif

namespace {

using Bytes = std::vector<uint8_t>;
constexpr char kApp[] = "FuzzGame";
constexpr uint32_t kAllParts = kVelaSaveReadDescription | kVelaSaveReadThumbnail | kVelaSaveReadState;

class FuzzEnvironment {
 public:
  FuzzEnvironment() {
    if (!GetInterfaceMng()) scope_ = std::make_unique<VelaInterfaceMngScope>(VelaRegisterStorageClasses);
    const char* folder = std::getenv("VELA_MODULE_DIR");
    std::string module = std::string(folder ? folder : VELA_MODULE_DIR) + "/secure.so";
    ready_ = GetInterfaceMng() && Succeeded(GetInterfaceMng()->LoadModule(module.c_str()));
    if (!ready_) std::fprintf(stderr, "fuzz_save_file: cannot load %s\n", module.c_str());
  }
  bool Ready() const { return ready_; }

 private:
  std::unique_ptr<VelaInterfaceMngScope> scope_;
  bool ready_ = false;
};

bool ReadBytes(const Bytes& file, uint32_t parts, VelaSaveContents* contents) {
  // Exactly as long as the file, so that an overread leaves the allocation.
  Bytes copy(file);
  ref_ptr<VelaMemStream> stream(new VelaMemStream(copy.data(), static_cast<uint32_t>(copy.size())));
  return VelaReadSaveFile(stream.get(), kApp, parts, VelaGetSecureMng().get(), contents);
}

// The input as a writer would have left it (see the top of the file).
Bytes Finish(const uint8_t* data, size_t size) {
  Bytes file(data, data + size);
  if (size < kVelaSaveHeaderSize) return file;
  vela_bytes::WriteLE32(file.data() + 532, VelaSaveCheckValue(file.data()));
  VelaSaveHeader header;
  if (!VelaUnpackSaveHeader(file.data(), &header)) return file;  // not the save file's text
  const uint64_t info = uint64_t{kVelaSaveHeaderSize} + header.description_size + header.ThumbnailBytes();
  const uint64_t state_end = std::min<uint64_t>(info + header.stored_size, size);
  if (info < state_end) {
    ref_ptr<IGBuffer> block(new VelaBuffer());
    block->Allocate(static_cast<uint32_t>(state_end - info));
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(info), file.begin() + static_cast<std::ptrdiff_t>(state_end),
              block->GetPointer());
    for (const VelaSaveKey& key : header.keys) {
      ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(VelaGetSecureMng().get(), key);
      if (!VelaArchiveApplyCipher(cipher.get(), true, &block)) std::abort();
    }
    std::copy(block->GetPointer(), block->GetPointer() + block->GetSize(),
              file.begin() + static_cast<std::ptrdiff_t>(info));
  }
  if (state_end + kVelaSaveTrailerSize <= size && info <= state_end) {
    uint8_t* trailer = file.data() + state_end;
    vela_bytes::WriteLE32(trailer, vela_bytes::Crc32(file.data(), info));
    vela_bytes::WriteLE32(trailer + 4, vela_bytes::Crc32(file.data() + info, state_end - info));
  }
  return file;
}

// The text form, values and children sorted (stored forms follow the
// tables' order, which a reload may change).
std::string DumpOf(IGCDBNode* tree) {
  ref_ptr<VelaMemStream> dump(new VelaMemStream());
  tree->Dump(dump.get(), 0);
  std::string text(dump->GetSize(), '\0');
  dump->Seek(0);
  dump->Read(text.data(), dump->GetSize());
  return text;
}

Bytes FormOf(IGCDBNode* tree) {
  IGBuffer* raw = nullptr;
  if (tree->SaveToBuffer(&raw) == 0 || !raw) std::abort();
  ref_ptr<IGBuffer> buffer = ref_ptr<IGBuffer>::Adopt(raw);
  return Bytes(buffer->GetPointer(), buffer->GetPointer() + buffer->GetSize());
}

// What was read, written anew, reads back the same.
void CheckRewrite(const VelaSaveContents& contents) {
  Bytes state = FormOf(contents.state.get());
  VelaSaveParts parts;
  parts.app_name = kApp;
  parts.kind = contents.header.kind;
  parts.description = contents.description.get();
  parts.state_form = state.data();
  parts.state_form_size = static_cast<uint32_t>(state.size());
  parts.thumbnail = &contents.thumbnail;
  Bytes file;
  if (!VelaBuildSaveFile(parts, VelaGetSecureMng().get(), &file)) std::abort();
  VelaSaveContents again;
  if (!ReadBytes(file, kAllParts, &again)) std::abort();
  if (DumpOf(again.state.get()) != DumpOf(contents.state.get())) std::abort();
  if (DumpOf(again.description.get()) != DumpOf(contents.description.get())) std::abort();
  if (again.thumbnail.pixels != contents.thumbnail.pixels) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzEnvironment environment;
  if (!environment.Ready()) std::abort();
  Bytes input(data, data + size);
  for (uint32_t parts : {0u, uint32_t{kVelaSaveReadDescription}, uint32_t{kVelaSaveReadState}, kAllParts}) {
    VelaSaveContents contents;
    ReadBytes(input, parts, &contents);
  }
  VelaSaveContents contents;
  if (ReadBytes(Finish(data, size), kAllParts, &contents)) CheckRewrite(contents);
  return 0;
}
