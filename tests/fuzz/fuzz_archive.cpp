// Fuzz target: archives. The input is an archive with its header and
// directory in the clear (so that mutations reach the structure instead of
// dying in the cipher): the target enciphers the first 92 bytes with the
// header key and, when they name a directory, the directory bytes with the
// four directory keys, as a writer would. It then opens the archive, opens
// every entry the directory lists, reads each whole and at chunk borders, and
// tries each entry as an archive inside the archive. Nothing may crash, hang
// or read past what the file holds.
//
// The secure module is loaded from $VELA_MODULE_DIR, else from the folder
// the build names.
//
// fuzz-sources: storage/archive.cpp storage/archive_stream.cpp storage/archive_format.cpp storage/archive_creator.cpp
// fuzz-sources: storage/logical_path.cpp storage/cdb_format.cpp storage/cdb_node.cpp storage/cdb_data.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/component/buffer.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/secure.h"
#include "storage/archive.h"
#include "storage/classes.h"
#include "storage/mem_stream.h"

#ifndef VELA_MODULE_DIR
#define VELA_MODULE_DIR "build/bin/module"
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// The manager and the secure module for the whole run. A driver may have
// started both before the fuzzer forks (to save the start-up per input): an
// existing manager is used as it is.
class FuzzEnvironment {
 public:
  FuzzEnvironment() {
    if (!GetInterfaceMng()) scope_ = std::make_unique<VelaInterfaceMngScope>(VelaRegisterStorageClasses);
    const char* folder = std::getenv("VELA_MODULE_DIR");
    std::string module = std::string(folder ? folder : VELA_MODULE_DIR) + "/secure.so";
    ready_ = GetInterfaceMng() && Succeeded(GetInterfaceMng()->LoadModule(module.c_str()));
    if (!ready_) std::fprintf(stderr, "fuzz_archive: cannot load %s\n", module.c_str());
  }
  bool Ready() const { return ready_; }

 private:
  std::unique_ptr<VelaInterfaceMngScope> scope_;
  bool ready_ = false;
};

// Enciphers bytes[begin, end) in place with the key.
void Encipher(const VelaArchiveKey& key, Bytes* bytes, size_t begin, size_t end) {
  if (end <= begin) return;
  ref_ptr<IGBuffer> buffer(new VelaBuffer());
  buffer->Allocate(static_cast<uint32_t>(end - begin));
  std::copy(bytes->begin() + begin, bytes->begin() + end, buffer->GetPointer());
  ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(VelaGetSecureMng().get(), key);
  if (!VelaArchiveApplyCipher(cipher.get(), true, &buffer)) std::abort();
  std::copy(buffer->GetPointer(), buffer->GetPointer() + buffer->GetSize(), bytes->begin() + begin);
}

// The file a writer would have made from the clear header and directory.
Bytes Encipher(const uint8_t* data, size_t size) {
  Bytes file(data, data + size);
  if (size < kVelaArchiveHeaderSize) return file;
  VelaArchiveHeader header;
  if (VelaUnpackArchiveHeader(file.data(), &header)) {
    size_t begin = std::min<size_t>(header.directory_offset, size);
    size_t end = std::min<size_t>(uint64_t{header.directory_offset} + header.directory_size, size);
    for (const VelaArchiveKey& key : header.keys) Encipher(key, &file, begin, end);
  }
  Encipher(VelaGetArchiveHeaderKey(), &file, 0, kVelaArchiveHeaderSize);
  return file;
}

void CollectEntries(IGCDBNode* node, const std::string& prefix, std::vector<std::string>* names) {
  VelaCDBDataEnum* values = node->BeginData();
  while (IGCDBData* value = node->NextData(values)) names->push_back(prefix + value->GetName());
  node->EndData(values);
  VelaCDBChildEnum* children = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(children)) CollectEntries(child, prefix + child->GetName() + "/", names);
  node->EndChildren(children);
}

void ReadEntry(IGStream* entry, uint32_t file_size) {
  uint32_t size = entry->GetSize();
  if (size > file_size) std::abort();  // the size was checked against the file
  Bytes bytes(size);
  if (entry->Read(bytes.data(), size) > size) std::abort();
  for (uint32_t at : {kVelaArchiveChunkSize - 1, size / 2, size}) {
    if (entry->Seek(at) != std::min(at, size)) std::abort();
    uint8_t two[2];
    if (entry->Read(two, 2) > 2) std::abort();
  }
}

void ReadArchive(IGStream* stream, uint32_t file_size, int depth) {
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  if (Failed(archive->Open(stream))) return;
  IGCDBNode* index = nullptr;
  if (Failed(archive->GetIndex(&index))) std::abort();
  std::vector<std::string> names;
  CollectEntries(index, "", &names);
  index->Release();
  for (const std::string& name : names) {
    IGStream* raw = nullptr;
    if (Failed(archive->OpenEntry(name, &raw))) continue;
    ref_ptr<IGStream> entry = ref_ptr<IGStream>::Adopt(raw);
    ReadEntry(entry.get(), file_size);
    if (depth < 2) {
      entry->Seek(0);
      ReadArchive(entry.get(), file_size, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzEnvironment environment;
  if (!environment.Ready() || size > (1u << 24)) return 0;
  Bytes file = Encipher(data, size);
  ref_ptr<VelaMemStream> stream(new VelaMemStream(file.data(), static_cast<uint32_t>(file.size())));
  ReadArchive(stream.get(), static_cast<uint32_t>(file.size()), 0);
  return 0;
}
