// The save data file "SAVEDATA_Ver_2.00": a checked header, a description
// tree, a thumbnail and the enciphered state tree, then a trailer of two
// check values. docs/save-format.md describes every byte.
//
// Readers check everything before they hand anything out: the header's
// text, application and check value; every size against the bytes the
// stream holds (in 64-bit arithmetic); the check values of the trailer;
// the state block's decoding to exactly the size the header gives; and the
// trees' stored forms. Nothing a file holds can make them read outside it
// or allocate more than the file could decode to.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/secure.h"
#include "storage/cdb.h"
#include "storage/stream.h"

inline constexpr uint32_t kVelaSaveHeaderSize = 620;
inline constexpr uint32_t kVelaSaveTrailerSize = 8;
inline constexpr uint32_t kVelaSaveTextSize = 256;     // the application and kind fields
inline constexpr uint32_t kVelaSaveCheckedSize = 532;  // bytes under the header's check value
inline constexpr char kVelaSaveMagic[] = "SAVEDATA_Ver_2.00 \r\n";
// The kind of slot saves and the quick save.
inline constexpr char kVelaSaveKindSlot[] = "SaveData";

using VelaSaveKey = std::array<uint8_t, kVelaSecureKeySize>;

struct VelaSaveHeader {
  std::string app_name;
  std::string kind;
  uint32_t state_size = 0;   // the state tree's stored form, before compression
  uint32_t stored_size = 0;  // the state block as stored
  std::array<VelaSaveKey, 4> keys{};
  uint32_t description_size = 0;
  uint32_t thumbnail_width = 0;
  uint32_t thumbnail_height = 0;

  uint64_t ThumbnailBytes() const { return uint64_t{thumbnail_width} * thumbnail_height * 4; }
  // From the file's start to the end of its trailer.
  uint64_t FileSize() const {
    return uint64_t{kVelaSaveHeaderSize} + description_size + ThumbnailBytes() + stored_size + kVelaSaveTrailerSize;
  }
};

// The thumbnail's pixels as a picture holds them: 4 bytes each (B, G, R,
// A), rows packed.
struct VelaSaveThumbnail {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

// The header's check value: a weighted sum over bytes 0 to 531.
uint32_t VelaSaveCheckValue(const uint8_t* header);

// The 620 header bytes, the check value filled in. Texts longer than 255
// bytes are cut.
void VelaPackSaveHeader(const VelaSaveHeader& header, uint8_t* bytes);
// False when the text at the start is not the save file's or the check
// value does not match.
bool VelaUnpackSaveHeader(const uint8_t* bytes, VelaSaveHeader* header);

// What a save file is made of.
struct VelaSaveParts {
  std::string_view app_name;
  std::string_view kind;
  IGCDBNode* description = nullptr;
  // The state tree's stored form ("CDBD").
  const uint8_t* state_form = nullptr;
  uint32_t state_form_size = 0;
  const VelaSaveThumbnail* thumbnail = nullptr;  // null or empty: none
};

// The whole file. False when a part cannot be stored or enciphered (no
// secure module, or its key maker or cipher fails); *file is then empty.
bool VelaBuildSaveFile(const VelaSaveParts& parts, IGSecureMng* secure, std::vector<uint8_t>* file);

// What to read besides the header.
enum VelaSaveReadPart : uint32_t {
  kVelaSaveReadDescription = 0x1,
  kVelaSaveReadThumbnail = 0x2,
  kVelaSaveReadState = 0x4,
  // The state block's check value only: every byte of the file is checked
  // without deciphering or decoding the state.
  kVelaSaveCheckState = 0x8,
};

struct VelaSaveContents {
  VelaSaveHeader header;
  ref_ptr<IGCDBNode> description;
  VelaSaveThumbnail thumbnail;
  ref_ptr<IGCDBNode> state;
};

// Reads the save file at the stream's position. The header is always read
// and checked against app_name; the description and thumbnail part is
// checked whenever anything is read, the state block when it is read or checked.
// False on any fault; *contents may then hold part of the file.
bool VelaReadSaveFile(IGStream* stream, std::string_view app_name, uint32_t parts, IGSecureMng* secure,
                      VelaSaveContents* contents);

// Only the header, checked against app_name (the listing of saves).
bool VelaReadSaveHeader(IGStream* stream, std::string_view app_name, VelaSaveHeader* header);
