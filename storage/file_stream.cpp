#include "storage/file_stream.h"

#include <algorithm>
#include <limits>

#include "platform/folder_listing.h"
#include "platform/text_codec.h"

namespace {

// Positions are 32-bit in the engine; a larger file reads as 4 GiB - 1.
uint32_t ClampPosition(long position) {
  if (position < 0) return 0;
  constexpr unsigned long kMax = std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(std::min(static_cast<unsigned long>(position), kMax));
}

}  // namespace

std::string VelaDiskPath(std::string_view path) {
  // Converting first keeps a trail byte 0x5C of a double-byte character from
  // being taken for a separator: in UTF-8 that byte only stands for "\".
  std::string disk = platform::Cp932ToUtf8(path);
  std::replace(disk.begin(), disk.end(), '\\', '/');
  return disk;
}

VelaFileStream::~VelaFileStream() { Close(); }

bool VelaFileStream::Open(const char* path, const char* mode) {
  Close();
  if (!path || !*path || !mode) return false;
  const std::string disk_path = VelaDiskPath(path);
  file_ = std::fopen(disk_path.c_str(), mode);
  if (!file_) return false;
  path_ = path;
  // A file opened for writing may be new: the folder's kept listing is stale.
  if (std::string_view(mode).find_first_of("wa+") != std::string_view::npos)
    platform::ForgetListingOfFileFolder(disk_path);
  return true;
}

void VelaFileStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  path_.clear();
}

uint32_t VelaFileStream::Read(void* destination, uint32_t count) {
  if (!file_ || !destination) return 0;
  return static_cast<uint32_t>(std::fread(destination, 1, count, file_));
}

uint32_t VelaFileStream::Write(const void* source, uint32_t count) {
  if (!file_ || !source) return 0;
  return static_cast<uint32_t>(std::fwrite(source, 1, count, file_));
}

uint32_t VelaFileStream::Seek(uint32_t position) {
  if (!file_) return 0;
  std::fseek(file_, static_cast<long>(position), SEEK_SET);
  return Tell();
}

uint32_t VelaFileStream::GetSize() {
  if (!file_) return 0;
  std::fpos_t here;
  if (std::fgetpos(file_, &here) != 0) return 0;
  std::fseek(file_, 0, SEEK_END);
  uint32_t size = ClampPosition(std::ftell(file_));
  std::fsetpos(file_, &here);
  return size;
}

uint32_t VelaFileStream::Tell() {
  if (!file_) return 0;
  return ClampPosition(std::ftell(file_));
}
