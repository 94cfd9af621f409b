// Archives: one file holding many named entries, each enciphered in 128 KiB
// chunks, with an enciphered CDB tree as directory (docs/archive-format.md).
// The same object reads an archive (Open, OpenEntry) or writes a new one
// (Create or CreateOnStream, AddMemory/AddStream, Finish); an archive that
// was written is readable only after it is opened again.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/secure.h"
#include "storage/archive_format.h"
#include "storage/cdb.h"
#include "storage/stream.h"

class VelaArchive2Creator;

class IGArchive : public IUnknown {
 public:
  // Reads the header and the directory of the archive that starts at the
  // stream's position. E_FAIL (nothing kept) for anything that is not a
  // whole archive.
  virtual VelaResult Open(IGStream* stream) = 0;
  // The entry's stream with a reference for the caller, or E_FAIL.
  virtual VelaResult OpenEntry(std::string_view path, IGStream** out) = 0;
  // The directory tree with a reference for the caller; E_FAIL if none.
  virtual VelaResult GetIndex(IGCDBNode** out) = 0;
  // Opens the file (program path) for writing and begins an archive on it.
  virtual VelaResult Create(const char* path) = 0;
  // Begins an archive at the stream's position.
  virtual VelaResult CreateOnStream(IGStream* stream) = 0;
  virtual VelaResult AddMemory(std::string_view path, const void* bytes, uint32_t size) = 0;
  // Adds the rest of the stream from its position as an entry (the stream is
  // left where it was). The flags are not used.
  virtual VelaResult AddStream(std::string_view path, IGStream* stream, uint32_t flags) = 0;
  // Writes the directory and the header; the archive is then closed.
  virtual VelaResult Finish() = 0;
};

class VelaArchive2 final : public VelaTracked<IGArchive> {
 public:
  VelaArchive2();
  ~VelaArchive2() override;

  VelaResult Open(IGStream* stream) override;
  VelaResult OpenEntry(std::string_view path, IGStream** out) override;
  VelaResult GetIndex(IGCDBNode** out) override;
  VelaResult Create(const char* path) override;
  VelaResult CreateOnStream(IGStream* stream) override;
  VelaResult AddMemory(std::string_view path, const void* bytes, uint32_t size) override;
  VelaResult AddStream(std::string_view path, IGStream* stream, uint32_t flags) override;
  VelaResult Finish() override;

  // The header key to read and write with; new archives take the process's
  // (VelaGetArchiveHeaderKey).
  void SetHeaderKey(const VelaArchiveKey& key) { header_key_ = key; }
  // The format the next Create/CreateOnStream writes (2.1 unless set).
  void SetCreateFormat(VelaArchiveFormat format) { create_format_ = format; }
  // The format of the open archive: 2.1 looks names up upper-cased.
  VelaArchiveFormat GetFormat() const { return format_; }
  bool IsOpen() const { return static_cast<bool>(index_); }

 private:
  // Reads and deciphers the header and the directory; E_FAIL on any fault.
  VelaResult ReadDirectory(IGStream* stream, uint32_t start, uint32_t stream_size);
  // The entry's record from the directory, checked against the archive size.
  VelaResult FindRecord(std::string_view path, VelaArchiveRecord* record);
  void CloseReading();

  VelaArchiveKey header_key_;
  VelaArchiveFormat create_format_ = VelaArchiveFormat::k21;
  VelaArchiveFormat format_ = VelaArchiveFormat::k21;
  ref_ptr<IGSecureMng> secure_;
  ref_ptr<IGStream> stream_;
  ref_ptr<IGCDBNode> index_;
  uint32_t start_ = 0;
  uint32_t stream_size_ = 0;
  std::unique_ptr<VelaArchive2Creator> creator_;
};

// Deciphers (or enciphers) bytes in place of a buffer with one cipher:
// the new buffer replaces *buffer. False when the cipher fails or changes the
// length.
bool VelaArchiveApplyCipher(IGSecure* cipher, bool encrypt, ref_ptr<IGBuffer>* buffer);
// A cipher from a key, or null.
ref_ptr<IGSecure> VelaArchiveMakeCipher(IGSecureMng* secure, const VelaArchiveKey& key);
