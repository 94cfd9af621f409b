// The archive file layout (see docs/archive-format.md): the 92-byte header,
// the 76-byte entry records of the directory, the 128 KiB chunks, and the
// fixed header key that every archive of a game shares.
//
// All integers are 32-bit little-endian. Offsets count from the archive's
// first byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using VelaArchiveKey = std::array<uint8_t, 16>;

inline constexpr uint32_t kVelaArchiveHeaderSize = 92;
inline constexpr uint32_t kVelaArchiveRecordSize = 76;
inline constexpr uint32_t kVelaArchiveChunkSize = 131072;
inline constexpr uint32_t kVelaArchiveMagicSize = 18;
inline constexpr char kVelaArchiveMagic21[] = "VelaArchiveData2.1";
inline constexpr char kVelaArchiveMagic20[] = "VelaArchiveData2.0";

// 2.1 stores entry names with ASCII letters upper-cased and looks names up
// the same way; 2.0 keeps names as written.
enum class VelaArchiveFormat { k20, k21 };

struct VelaArchiveHeader {
  VelaArchiveFormat format = VelaArchiveFormat::k21;
  std::array<VelaArchiveKey, 4> keys{};  // directory keys, key 0 first
  uint32_t directory_offset = 0;
  uint32_t directory_size = 0;
};

struct VelaArchiveRecord {
  uint32_t size = 0;
  uint32_t offset = 0;
  std::array<VelaArchiveKey, 4> keys{};  // chunk i uses key i mod 4
};

// The 92 plain header bytes (magic, two zero bytes, keys, offset, size).
void VelaPackArchiveHeader(const VelaArchiveHeader& header, uint8_t* bytes);
// False when the first 18 bytes are neither magic.
bool VelaUnpackArchiveHeader(const uint8_t* bytes, VelaArchiveHeader* header);
void VelaPackArchiveRecord(const VelaArchiveRecord& record, uint8_t* bytes);
VelaArchiveRecord VelaUnpackArchiveRecord(const uint8_t* bytes);

// The name with ASCII letters a-z made A-Z; both bytes of a Shift-JIS
// double-byte character pass unchanged.
std::string VelaArchiveUpperName(std::string_view name);
// An entry path as the directory stores it: its non-empty components joined
// by "/", upper-cased in format 2.1; "" when it has none.
std::string VelaArchiveEntryName(std::string_view path, VelaArchiveFormat format);

// ---- the fixed header key ----------------------------------------------------
//
// Writer and reader must share the header key. Its built-in value is the
// default of the setting "header_key" in the section "archive" of
// "config.cfg" (32 hexadecimal digits); a game that ships archives made with
// another key names it there, and the archive tool takes it with --key.

inline constexpr VelaArchiveKey kVelaArchiveDefaultHeaderKey = {0x5a, 0x1c, 0x93, 0xe0, 0x7b, 0x4d, 0x2f, 0x86,
                                                                0xc0, 0xe8, 0x15, 0x7a, 0x3d, 0x9b, 0x64, 0xf2};
inline constexpr char kVelaArchiveKeySection[] = "archive";
inline constexpr char kVelaArchiveKeySetting[] = "header_key";

// The header key new archives of the process start with (the built-in key
// until a setting replaces it).
VelaArchiveKey VelaGetArchiveHeaderKey();
void VelaSetArchiveHeaderKey(const VelaArchiveKey& key);

// Exactly 32 hexadecimal digits (either case) into a key; false otherwise.
bool VelaParseArchiveKey(std::string_view text, VelaArchiveKey* key);
// 32 lower-case hexadecimal digits.
std::string VelaFormatArchiveKey(const VelaArchiveKey& key);
