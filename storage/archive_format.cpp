/*
 * Packs and unpacks the fixed little-endian byte layouts of the header and of directory records,
 * and builds the names under which entries are stored. The header holds 18 magic bytes, then
 * zeros, four 16-byte keys at 20–83, the directory offset at 84 and its size at 88, ending at byte
 * 92. A record holds four zero bytes, then the size at 4, the offset at 8 and the keys at 12–75,
 * ending at byte 76. It also keeps the process-wide header key behind a mutex and converts keys to
 * and from hexadecimal text.
 */
#include "storage/archive_format.h"

#include <cstring>
#include <mutex>

#include "base/byte_order.h"
#include "storage/cdb_data.h"
#include "storage/logical_path.h"

namespace {

constexpr uint32_t kHeaderKeysAt = 20;
constexpr uint32_t kHeaderOffsetAt = 84;
constexpr uint32_t kHeaderSizeAt = 88;
constexpr uint32_t kRecordSizeAt = 4;
constexpr uint32_t kRecordOffsetAt = 8;
constexpr uint32_t kRecordKeysAt = 12;

// The four keys lie end to end, 64 bytes in all.
void PutKeys(uint8_t* bytes, const std::array<VelaArchiveKey, 4>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) std::memcpy(bytes + 16 * i, keys[i].data(), 16);
}

void GetKeys(const uint8_t* bytes, std::array<VelaArchiveKey, 4>* keys) {
  for (size_t i = 0; i < keys->size(); ++i) std::memcpy((*keys)[i].data(), bytes + 16 * i, 16);
}

// -1 marks a character that is not a hexadecimal digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mutex guards every read and write of g_header_key.
std::mutex g_key_mutex;
VelaArchiveKey g_header_key = kVelaArchiveDefaultHeaderKey;

}  // namespace

void VelaPackArchiveHeader(const VelaArchiveHeader& header, uint8_t* bytes) {
  // Zeroing first leaves bytes 18–19 zero, which the layout requires.
  std::memset(bytes, 0, kVelaArchiveHeaderSize);
  const char* magic = header.format == VelaArchiveFormat::k21 ? kVelaArchiveMagic21 : kVelaArchiveMagic20;
  std::memcpy(bytes, magic, kVelaArchiveMagicSize);
  PutKeys(bytes + kHeaderKeysAt, header.keys);
  vela_bytes::WriteLE32(bytes + kHeaderOffsetAt, header.directory_offset);
  vela_bytes::WriteLE32(bytes + kHeaderSizeAt, header.directory_size);
}

// Only the magic is checked; the offset and size are not checked against anything here.
bool VelaUnpackArchiveHeader(const uint8_t* bytes, VelaArchiveHeader* header) {
  if (std::memcmp(bytes, kVelaArchiveMagic21, kVelaArchiveMagicSize) == 0)
    header->format = VelaArchiveFormat::k21;
  else if (std::memcmp(bytes, kVelaArchiveMagic20, kVelaArchiveMagicSize) == 0)
    header->format = VelaArchiveFormat::k20;
  else
    return false;
  GetKeys(bytes + kHeaderKeysAt, &header->keys);
  header->directory_offset = vela_bytes::ReadLE32(bytes + kHeaderOffsetAt);
  header->directory_size = vela_bytes::ReadLE32(bytes + kHeaderSizeAt);
  return true;
}

void VelaPackArchiveRecord(const VelaArchiveRecord& record, uint8_t* bytes) {
  std::memset(bytes, 0, kVelaArchiveRecordSize);
  vela_bytes::WriteLE32(bytes + kRecordSizeAt, record.size);
  vela_bytes::WriteLE32(bytes + kRecordOffsetAt, record.offset);
  PutKeys(bytes + kRecordKeysAt, record.keys);
}

VelaArchiveRecord VelaUnpackArchiveRecord(const uint8_t* bytes) {
  VelaArchiveRecord record;
  // Bytes 0–3 of a record are ignored on reading.
  record.size = vela_bytes::ReadLE32(bytes + kRecordSizeAt);
  record.offset = vela_bytes::ReadLE32(bytes + kRecordOffsetAt);
  GetKeys(bytes + kRecordKeysAt, &record.keys);
  return record;
}

std::string VelaArchiveUpperName(std::string_view name) {
  std::string upper(name);
  for (size_t i = 0; i < upper.size(); ++i) {
    auto byte = static_cast<uint8_t>(upper[i]);
    // When IsLeadByte is true, the following byte is skipped. If the lead byte is the last byte, i
    // passes the end and the loop stops.
    if (vela_sjis::IsLeadByte(byte)) {
      ++i;  // the trail byte may look like a letter
      continue;
    }
    upper[i] = vela_ascii::ToUpper(upper[i]);
  }
  return upper;
}

// With a path such as "dir//file.txt", the empty component is dropped, giving "dir/file.txt", or
// "DIR/FILE.TXT" in 2.1.
std::string VelaArchiveEntryName(std::string_view path, VelaArchiveFormat format) {
  std::string joined;
  for (std::string_view component : VelaPathComponents(path)) {
    if (!joined.empty()) joined += '/';
    joined += component;
  }
  return format == VelaArchiveFormat::k21 ? VelaArchiveUpperName(joined) : joined;
}

VelaArchiveKey VelaGetArchiveHeaderKey() {
  std::lock_guard<std::mutex> lock(g_key_mutex);
  // The key is returned as a copy taken under the lock.
  return g_header_key;
}

void VelaSetArchiveHeaderKey(const VelaArchiveKey& key) {
  std::lock_guard<std::mutex> lock(g_key_mutex);
  g_header_key = key;
}

bool VelaParseArchiveKey(std::string_view text, VelaArchiveKey* key) {
  // The text must be exactly 32 characters. Digits go into a temporary, so *key is left unchanged
  // on any failure.
  if (text.size() != 2 * key->size()) return false;
  VelaArchiveKey parsed{};
  for (size_t i = 0; i < parsed.size(); ++i) {
    int high = HexDigit(text[2 * i]);
    int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // "a5" gives 10 << 4 | 5 = 165.
    parsed[i] = static_cast<uint8_t>(high << 4 | low);
  }
  *key = parsed;
  return true;
}

std::string VelaFormatArchiveKey(const VelaArchiveKey& key) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : key) {
    // The high nibble comes first, so 165 becomes "a5".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}
