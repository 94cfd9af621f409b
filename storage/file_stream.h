// A byte stream over a file on disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "storage/stream.h"

// The name a program path (CP932, "\" or "/" separators) has on the disk:
// UTF-8 with "/" separators.
std::string VelaDiskPath(std::string_view path);

// A file opened with the buffered C file functions. Without an open file
// every transfer returns 0.
class VelaFileStream final : public VelaTracked<IGStream> {
 public:
  VelaFileStream() = default;
  ~VelaFileStream() override;
  VelaFileStream(const VelaFileStream&) = delete;
  VelaFileStream& operator=(const VelaFileStream&) = delete;

  // Closes any open file first. The mode is that of fopen ("rb", "wb", ...).
  // True when the file opened; the path (in the program's code page) is
  // then remembered.
  bool Open(const char* path, const char* mode);
  // Closes the file and forgets the path.
  void Close();
  // The path of the open file; "" when closed.
  const char* GetPath() const { return path_.c_str(); }

  uint32_t Read(void* destination, uint32_t count) override;
  uint32_t Write(const void* source, uint32_t count) override;
  // Moves to the absolute position; returns the position reached.
  uint32_t Seek(uint32_t position) override;
  uint32_t GetSize() override;
  uint32_t Tell() override;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};
