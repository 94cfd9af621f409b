// A memory stream that is stored sealed: compressed, scrambled and checked.
// The sealed form is described in docs/sealed-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/mem_stream.h"

// A growable memory stream, never smaller than kMinimumSize bytes when new or
// just unsealed, that may be bound to a file: a bound stream seals its
// content back to that file when it goes.
class VelaSealStream final : public VelaMemStream {
 public:
  static constexpr uint32_t kMinimumSize = 100;
  static constexpr uint32_t kHeaderSize = 16;

  // kMinimumSize zero bytes, positioned at 0.
  VelaSealStream();
  ~VelaSealStream() override;

  // Seals the content to the bound file, if any, and unbinds; then unseals
  // the file at path into the stream. A file that cannot be opened gives
  // false when read-only and true otherwise. The path is bound (unless
  // read-only) only when the file was unsealed successfully, so a damaged
  // file is never overwritten by what could not be read from it.
  bool OpenSealed(const char* path, bool read_only);
  // Replaces the file at path with the sealed content (by way of a temporary
  // file, so a crash never leaves half a file). The bytes written, or 0;
  // nothing is written when sealing gives nothing (an empty content).
  uint32_t SealToFile(const char* path);

  // Writes the sealed form of the whole content to target; the bytes
  // written, 0 for an empty content. The position is left as it was.
  uint32_t Seal(IGStream* target);
  // Replaces the content by the sealed block at source's position and moves
  // source just past the bytes the block used. False on a short header,
  // sizes the data cannot hold, damaged data or a check-value mismatch; the
  // content is then kMinimumSize zero bytes. Positioned at 0 either way.
  bool Unseal(IGStream* source);

 private:
  // The sealed form of the content; empty for an empty content.
  std::vector<uint8_t> SealedBytes();
  void ResetContent();

  std::string bound_path_;
};
