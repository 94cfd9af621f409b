// The writer behind VelaArchive2's Create: lays out the header placeholder,
// the enciphered entries one after another, then the enciphered directory,
// and finally the enciphered header over the placeholder.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/secure.h"
#include "storage/archive_format.h"
#include "storage/cdb.h"
#include "storage/stream.h"

class VelaArchive2Creator {
 public:
  VelaArchive2Creator(ref_ptr<IGSecureMng> secure, const VelaArchiveKey& header_key, VelaArchiveFormat format);
  ~VelaArchive2Creator();
  VelaArchive2Creator(const VelaArchive2Creator&) = delete;
  VelaArchive2Creator& operator=(const VelaArchive2Creator&) = delete;

  // Writes the placeholder header at the stream's position.
  VelaResult Begin(IGStream* stream);
  VelaResult AddMemory(std::string_view path, const void* bytes, uint32_t size);
  // Enciphers the rest of the source from its position as the entry at path;
  // the source is left where it was. E_FAIL when the source comes up short,
  // a write fails, the cipher fails or the archive would pass 4 GiB.
  VelaResult AddStream(std::string_view path, IGStream* source, uint32_t flags);
  // Writes the directory and the header; the output is left at its end.
  VelaResult Finish();

 private:
  VelaResult MakeKeys(std::array<VelaArchiveKey, 4>* keys);
  VelaResult WriteChunks(IGStream* source, uint32_t size, const std::array<VelaArchiveKey, 4>& keys);
  VelaResult WriteBuffer(IGBuffer* buffer);

  ref_ptr<IGSecureMng> secure_;
  VelaArchiveKey header_key_;
  VelaArchiveHeader header_;
  ref_ptr<IGStream> output_;
  ref_ptr<IGCDBNode> directory_;
  uint32_t start_ = 0;
  uint64_t next_offset_ = kVelaArchiveHeaderSize;
};
