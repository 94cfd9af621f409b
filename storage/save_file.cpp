/*
 * Builds and reads save files laid out as a 620-byte header, the description tree's stored form,
 * the thumbnail pixels, the state block, and an 8-byte trailer. Building compresses the state
 * form, then enciphers it four times with fresh keys that go into the header. It then records two
 * CRC-32 values: one over the header, description and thumbnail, and one over the state block.
 * Reading first unpacks and checks the header, then checks every size against the stream and
 * checks the first CRC. Only then does it decode the parts asked for. The state block is
 * deciphered with its keys in reverse order, then decompressed and decoded.
 */
#include "storage/save_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/crc32.h"
#include "framework/component/buffer.h"
#include "storage/archive.h"
#include "storage/cdb_format.h"
#include "storage/cdb_node.h"
#include "storage/lzss.h"

namespace {

// Offsets in the header.
constexpr uint32_t kAppOffset = 20;
// The kind field follows the 256-byte application field (20 + 256 = 276). The check value follows
// the kind field (276 + 256 = 532), so the check covers exactly the magic and the two texts.
constexpr uint32_t kKindOffset = 276;
constexpr uint32_t kCheckOffset = 532;
constexpr uint32_t kStateSizeOffset = 536;
constexpr uint32_t kStoredSizeOffset = 540;
// The four keys lie between here and the description size at 608.
constexpr uint32_t kKeysOffset = 544;
constexpr uint32_t kDescriptionSizeOffset = 608;
constexpr uint32_t kWidthOffset = 612;
constexpr uint32_t kHeightOffset = 616;
// The literal's closing NUL is not counted, so the magic takes 20 bytes and the application field
// starts right after it.
constexpr uint32_t kMagicSize = sizeof(kVelaSaveMagic) - 1;
static_assert(kMagicSize == 20);

// A text as a field keeps it: at most 255 bytes, so that a NUL ends it.
std::string_view FieldText(std::string_view text) { return text.substr(0, kVelaSaveTextSize - 1); }

void PutText(uint8_t* field, std::string_view text) {
  text = FieldText(text);
  // No NUL is copied. The caller's zero fill ends the text, and cutting it to 255 bytes always
  // leaves at least one zero in the field.
  std::memcpy(field, text.data(), text.size());
}

// A NUL-padded field as a text: up to the first NUL, at most 256 bytes.
std::string GetText(const uint8_t* field) {
  // A field with no NUL, which a file can hold, yields all 256 bytes.
  const auto* end = std::find(field, field + kVelaSaveTextSize, uint8_t{0});
  return std::string(field, end);
}

bool EncodeTree(IGCDBNode* tree, std::vector<uint8_t>* form) {
  // A VelaCDBNode is encoded directly; any other tree goes through SaveToBuffer. A null tree
  // reaches the check below and fails, so every file built here carries a description.
  if (auto* node = dynamic_cast<VelaCDBNode*>(tree)) return VelaCDBEncode(*node, form);
  IGBuffer* raw = nullptr;
  if (!tree || tree->SaveToBuffer(&raw) == 0 || !raw) return false;
  ref_ptr<IGBuffer> buffer = ref_ptr<IGBuffer>::Adopt(raw);
  form->insert(form->end(), buffer->GetPointer(), buffer->GetPointer() + buffer->GetSize());
  return true;
}

// A tree from exactly size bytes of stored form; null when they are not one.
ref_ptr<IGCDBNode> DecodeTree(const uint8_t* bytes, uint32_t size) {
  ref_ptr<VelaCDBNode> tree(new VelaCDBNode());
  // An empty form is refused, and so is a form that decodes from any count of bytes other than
  // size.
  if (size == 0 || VelaCDBDecode(bytes, size, tree.get()) != size) return nullptr;
  return tree;
}

// The state form compressed and enciphered four times, the new keys put
// into the header.
ref_ptr<IGBuffer> SealState(const uint8_t* form, uint32_t size, IGSecureMng* secure, VelaSaveHeader* header) {
  // The block is compressed once and then enciphered with each of the four keys in turn, each key
  // newly made. A reader must apply the ciphers in the opposite order, from key 3 down to key 0.
  ref_ptr<IGBuffer> block = CompressToBufferQuick(form, size);
  if (!block || !secure) return nullptr;
  for (VelaSaveKey& key : header->keys) {
    if (Failed(secure->CreateKey(key.data()))) return nullptr;
    ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(secure, key);
    if (!VelaArchiveApplyCipher(cipher.get(), true, &block)) return nullptr;
  }
  return block;
}

bool ReadExactly(IGStream* stream, uint8_t* bytes, uint64_t count) {
  // Counts that do not fit a single 32-bit read are refused rather than cut short.
  if (count > UINT32_MAX) return false;
  return count == 0 || stream->Read(bytes, static_cast<uint32_t>(count)) == count;
}

// The sizes of the header against the stream: everything the file says it
// holds must lie inside it, and the state must be one that its block could
// decode to.
bool SizesFit(const VelaSaveHeader& header, uint64_t available) {
  // The width and height must be both zero (no thumbnail) or both nonzero.
  if ((header.thumbnail_width == 0) != (header.thumbnail_height == 0)) return false;
  if (header.stored_size == 0 || header.state_size == 0) return false;
  // This bounds the later allocation by what stored_size bytes could decode to, whatever
  // state_size claims.
  if (header.state_size > VelaLZSS::MaxDecodedSize(header.stored_size)) return false;
  return header.FileSize() <= available;
}

}  // namespace

uint32_t VelaSaveCheckValue(const uint8_t* header) {
  // Each byte weighted by its place, so that a changed byte, and two bytes
  // that trade places, change the sum.
  uint32_t sum = 0;
  // For example, bytes 1 and 2 at offsets 0 and 1 sum to 1*1 + 2*2 = 5; swapped, they sum to 2*1 +
  // 1*2 = 4.
  for (uint32_t i = 0; i < kVelaSaveCheckedSize; ++i) sum += uint32_t{header[i]} * (i + 1);
  return sum;
}

void VelaPackSaveHeader(const VelaSaveHeader& header, uint8_t* bytes) {
  // Zeroing first makes the text padding and every unused byte zero, and those bytes fall under
  // the check value too.
  std::memset(bytes, 0, kVelaSaveHeaderSize);
  std::memcpy(bytes, kVelaSaveMagic, kMagicSize);
  PutText(bytes + kAppOffset, header.app_name);
  PutText(bytes + kKindOffset, header.kind);
  // Computed here because bytes 0 to 531 (the magic and both texts) are final at this point; every
  // field written after it lies beyond the checked range.
  vela_bytes::WriteLE32(bytes + kCheckOffset, VelaSaveCheckValue(bytes));
  vela_bytes::WriteLE32(bytes + kStateSizeOffset, header.state_size);
  vela_bytes::WriteLE32(bytes + kStoredSizeOffset, header.stored_size);
  for (size_t i = 0; i < header.keys.size(); ++i)
    std::memcpy(bytes + kKeysOffset + i * kVelaSecureKeySize, header.keys[i].data(), kVelaSecureKeySize);
  vela_bytes::WriteLE32(bytes + kDescriptionSizeOffset, header.description_size);
  vela_bytes::WriteLE32(bytes + kWidthOffset, header.thumbnail_width);
  vela_bytes::WriteLE32(bytes + kHeightOffset, header.thumbnail_height);
}

bool VelaUnpackSaveHeader(const uint8_t* bytes, VelaSaveHeader* header) {
  if (std::memcmp(bytes, kVelaSaveMagic, kMagicSize) != 0) return false;
  // The stored value must equal a fresh weighted sum over the same 532 bytes.
  if (vela_bytes::ReadLE32(bytes + kCheckOffset) != VelaSaveCheckValue(bytes)) return false;
  header->app_name = GetText(bytes + kAppOffset);
  header->kind = GetText(bytes + kKindOffset);
  header->state_size = vela_bytes::ReadLE32(bytes + kStateSizeOffset);
  header->stored_size = vela_bytes::ReadLE32(bytes + kStoredSizeOffset);
  for (size_t i = 0; i < header->keys.size(); ++i)
    std::memcpy(header->keys[i].data(), bytes + kKeysOffset + i * kVelaSecureKeySize, kVelaSecureKeySize);
  header->description_size = vela_bytes::ReadLE32(bytes + kDescriptionSizeOffset);
  header->thumbnail_width = vela_bytes::ReadLE32(bytes + kWidthOffset);
  header->thumbnail_height = vela_bytes::ReadLE32(bytes + kHeightOffset);
  return true;
}

bool VelaBuildSaveFile(const VelaSaveParts& parts, IGSecureMng* secure, std::vector<uint8_t>* file) {
  file->clear();
  if (!parts.state_form || parts.state_form_size == 0) return false;
  VelaSaveHeader header;
  header.app_name = parts.app_name;
  header.kind = parts.kind;
  header.state_size = parts.state_form_size;
  // SealState fills header.keys, so the header is packed only after this call.
  ref_ptr<IGBuffer> block = SealState(parts.state_form, parts.state_form_size, secure, &header);
  if (!block) return false;
  header.stored_size = block->GetSize();

  std::vector<uint8_t> description;
  if (!EncodeTree(parts.description, &description)) return false;
  header.description_size = static_cast<uint32_t>(description.size());
  const VelaSaveThumbnail* thumbnail = parts.thumbnail;
  // A thumbnail whose pixel count does not match its size is left out; the header's width and
  // height then stay 0.
  if (thumbnail && thumbnail->width > 0 && thumbnail->height > 0 &&
      thumbnail->pixels.size() == uint64_t{thumbnail->width} * thumbnail->height * 4) {
    header.thumbnail_width = thumbnail->width;
    header.thumbnail_height = thumbnail->height;
  }
  // Keeps every offset representable in the 32-bit stream positions that readers use.
  if (header.FileSize() > UINT32_MAX) return false;

  file->resize(kVelaSaveHeaderSize);
  VelaPackSaveHeader(header, file->data());
  file->insert(file->end(), description.begin(), description.end());
  if (header.thumbnail_width > 0) file->insert(file->end(), thumbnail->pixels.begin(), thumbnail->pixels.end());
  // Taken over the header, description and thumbnail before the block is appended.
  const uint32_t info_crc = vela_bytes::Crc32(file->data(), file->size());
  file->insert(file->end(), block->GetPointer(), block->GetPointer() + block->GetSize());
  // Trailer order: the information CRC first, then the state block's CRC.
  vela_bytes::AppendLE32(file, info_crc);
  vela_bytes::AppendLE32(file, vela_bytes::Crc32(block->GetPointer(), block->GetSize()));
  return true;
}

bool VelaReadSaveHeader(IGStream* stream, std::string_view app_name, VelaSaveHeader* header) {
  uint8_t bytes[kVelaSaveHeaderSize];
  if (!stream || stream->Read(bytes, kVelaSaveHeaderSize) != kVelaSaveHeaderSize) return false;
  // The stored name was cut to 255 bytes, so it is compared with the cut form of app_name.
  return VelaUnpackSaveHeader(bytes, header) && header->app_name == FieldText(app_name);
}

bool VelaReadSaveFile(IGStream* stream, std::string_view app_name, uint32_t parts, IGSecureMng* secure,
                      VelaSaveContents* contents) {
  if (!stream) return false;
  // The file may start partway through the stream; every offset below counts from start.
  const uint32_t start = stream->Tell();
  const uint32_t size = stream->GetSize();
  if (start > size) return false;
  std::vector<uint8_t> info(kVelaSaveHeaderSize);
  if (!ReadExactly(stream, info.data(), kVelaSaveHeaderSize)) return false;
  VelaSaveHeader& header = contents->header;
  if (!VelaUnpackSaveHeader(info.data(), &header) || header.app_name != FieldText(app_name)) return false;
  // Reading nothing but the header skips all the size and CRC checks.
  if (parts == 0) return true;
  if (!SizesFit(header, size - start)) return false;

  // The header, description and thumbnail, under the trailer's first check.
  const uint64_t info_size = uint64_t{kVelaSaveHeaderSize} + header.description_size + header.ThumbnailBytes();
  info.resize(info_size);
  if (!ReadExactly(stream, info.data() + kVelaSaveHeaderSize, info_size - kVelaSaveHeaderSize)) return false;
  uint8_t trailer[kVelaSaveTrailerSize];
  // Jumps to the trailer so that the information CRC is checked before the description is parsed.
  stream->Seek(static_cast<uint32_t>(start + header.FileSize() - kVelaSaveTrailerSize));
  if (!ReadExactly(stream, trailer, kVelaSaveTrailerSize)) return false;
  if (vela_bytes::Crc32(info.data(), info.size()) != vela_bytes::ReadLE32(trailer)) return false;

  if (parts & kVelaSaveReadDescription) {
    contents->description = DecodeTree(info.data() + kVelaSaveHeaderSize, header.description_size);
    if (!contents->description) return false;
  }
  if (parts & kVelaSaveReadThumbnail) {
    VelaSaveThumbnail& thumbnail = contents->thumbnail;
    thumbnail.width = header.thumbnail_width;
    thumbnail.height = header.thumbnail_height;
    // The thumbnail's pixels are the rest of the information, after the description.
    auto pixels = info.begin() + kVelaSaveHeaderSize + header.description_size;
    thumbnail.pixels.assign(pixels, info.end());
  }
  // With neither state flag set, the state block is never read.
  if (!(parts & (kVelaSaveReadState | kVelaSaveCheckState))) return true;

  // Reading the trailer moved the stream, so it goes back to the start of the block.
  stream->Seek(static_cast<uint32_t>(start + info_size));
  ref_ptr<IGBuffer> block(new VelaBuffer());
  if (Failed(block->Allocate(header.stored_size)) || !ReadExactly(stream, block->GetPointer(), header.stored_size))
    return false;
  // The block's CRC is checked before any deciphering.
  if (vela_bytes::Crc32(block->GetPointer(), header.stored_size) != vela_bytes::ReadLE32(trailer + 4)) return false;
  if (!(parts & kVelaSaveReadState)) return true;
  // Undoes SealState's four ciphers in reverse order.
  for (int key = 3; key >= 0; --key) {
    ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(secure, header.keys[key]);
    if (!VelaArchiveApplyCipher(cipher.get(), false, &block)) return false;
  }
  // header.state_size is given as the size to decompress to.
  ref_ptr<IGBuffer> form = DecompressToBuffer(block->GetPointer(), block->GetSize(), header.state_size);
  if (!form) return false;
  contents->state = DecodeTree(form->GetPointer(), form->GetSize());
  // Leaves the stream just past the trailer, where a following file would begin.
  stream->Seek(static_cast<uint32_t>(start + header.FileSize()));
  return static_cast<bool>(contents->state);
}
