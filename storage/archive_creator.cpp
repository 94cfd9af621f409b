/*
 * Writes an archive in one pass over an output stream. Begin draws four directory keys and writes
 * a zeroed header as a placeholder. Each AddStream enciphers its entry chunk by chunk straight
 * after the previous entry and stores a record (size, offset, four fresh keys) under the entry's
 * name in an in-memory directory tree. Finish enciphers the saved directory with the four
 * directory keys, writes it after the last entry, then writes the header, enciphered with the
 * header key, over the placeholder. Calls must go Begin, any adds, then Finish; before Begin or
 * after Finish, output_ is null and every add fails. All offsets count from start_, the output's
 * position at Begin.
 */
#include "storage/archive_creator.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/component/buffer.h"
#include "storage/archive.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"

namespace {

// Offsets are stored as 32 bits, so no byte of the archive may lie past this. The sums tested
// against it are 64-bit (next_offset_ is uint64_t), so they cannot wrap.
constexpr uint64_t kMaxArchiveSize = std::numeric_limits<uint32_t>::max();

}  // namespace

VelaArchive2Creator::VelaArchive2Creator(ref_ptr<IGSecureMng> secure, const VelaArchiveKey& header_key,
                                         VelaArchiveFormat format)
    : secure_(std::move(secure)), header_key_(header_key) {
  header_.format = format;
}

VelaArchive2Creator::~VelaArchive2Creator() = default;

VelaResult VelaArchive2Creator::Begin(IGStream* stream) {
  if (!stream || !secure_) return E_FAIL;
  output_ = ref_ptr<IGStream>(stream);
  start_ = stream->Tell();
  directory_ = ref_ptr<IGCDBNode>(new VelaCDBNode());
  // The first entry starts right after the 92-byte header, at offset 92.
  next_offset_ = kVelaArchiveHeaderSize;
  // These are the directory's keys, used by Finish.
  if (Failed(MakeKeys(&header_.keys))) return E_FAIL;
  // A placeholder until Finish knows where the directory goes.
  uint8_t zeros[kVelaArchiveHeaderSize] = {};
  return stream->Write(zeros, sizeof(zeros)) == sizeof(zeros) ? S_OK : E_FAIL;
}

VelaResult VelaArchive2Creator::AddMemory(std::string_view path, const void* bytes, uint32_t size) {
  if (!bytes && size > 0) return E_FAIL;
  static uint8_t empty = 0;
  // A null pointer with size 0 becomes a zero-length stream over a static byte, so it is recorded
  // as an empty entry.
  ref_ptr<VelaMemStream> source(new VelaMemStream(bytes ? const_cast<void*>(bytes) : &empty, bytes ? size : 0));
  return AddStream(path, source.get(), 0);
}

VelaResult VelaArchive2Creator::AddStream(std::string_view path, IGStream* source, uint32_t) {
  if (!output_ || !source) return E_FAIL;
  std::string name = VelaArchiveEntryName(path, header_.format);
  if (name.empty()) return E_FAIL;
  uint32_t position = source->Tell();
  uint32_t total = source->GetSize();
  // A source already at or past its end gives an empty entry.
  uint32_t size = total > position ? total - position : 0;
  if (start_ + next_offset_ + size > kMaxArchiveSize) return E_FAIL;

  VelaArchiveRecord record;
  record.offset = static_cast<uint32_t>(next_offset_);
  record.size = size;
  // An empty entry draws no keys and writes nothing; its record still carries the current
  // next_offset_.
  if (size > 0) {
    if (Failed(MakeKeys(&record.keys))) return E_FAIL;
    // Entries go one after another from where the last whole one ended: the
    // bytes of an entry that failed half-way are overwritten.
    output_->Seek(static_cast<uint32_t>(start_ + next_offset_));
    VelaResult written = WriteChunks(source, size, record.keys);
    // The source is put back even when writing failed.
    source->Seek(position);
    if (Failed(written)) return E_FAIL;
  }
  // GetBinary reuses or replaces the value of that name, so adding a name twice keeps only the
  // last record. The earlier entry's bytes stay in the file but nothing refers to them.
  IGCDBDataBinary* value = directory_->GetBinary(name);
  if (!value) return E_FAIL;
  uint8_t bytes[kVelaArchiveRecordSize];
  VelaPackArchiveRecord(record, bytes);
  if (Failed(value->SetData(bytes, sizeof(bytes)))) return E_FAIL;
  // next_offset_ moves only once the record is stored, so an entry that failed is overwritten by
  // the next one.
  next_offset_ += size;
  return S_OK;
}

VelaResult VelaArchive2Creator::Finish() {
  if (!output_) return E_FAIL;
  IGBuffer* saved = nullptr;
  if (directory_->SaveToBuffer(&saved) == 0 || !saved) return E_FAIL;
  ref_ptr<IGBuffer> directory = ref_ptr<IGBuffer>::Adopt(saved);
  // The ciphers are applied in key order, each to the previous one's output.
  for (const VelaArchiveKey& key : header_.keys) {
    ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(secure_.get(), key);
    if (!VelaArchiveApplyCipher(cipher.get(), true, &directory)) return E_FAIL;
  }

  if (start_ + next_offset_ + directory->GetSize() > kMaxArchiveSize) return E_FAIL;
  header_.directory_offset = static_cast<uint32_t>(next_offset_);
  header_.directory_size = directory->GetSize();
  output_->Seek(static_cast<uint32_t>(start_ + next_offset_));
  if (Failed(WriteBuffer(directory.get()))) return E_FAIL;
  // The end is kept so that rewriting the header can leave the output here.
  uint32_t end = output_->Tell();

  ref_ptr<IGBuffer> header(new VelaBuffer());
  if (Failed(header->Allocate(kVelaArchiveHeaderSize))) return E_FAIL;
  VelaPackArchiveHeader(header_, header->GetPointer());
  ref_ptr<IGSecure> header_cipher = VelaArchiveMakeCipher(secure_.get(), header_key_);
  if (!VelaArchiveApplyCipher(header_cipher.get(), true, &header)) return E_FAIL;
  output_->Seek(start_);
  VelaResult result = WriteBuffer(header.get());
  // Clearing output_ ends writing: later adds and a second Finish return E_FAIL.
  output_->Seek(end);
  output_ = nullptr;
  directory_ = nullptr;
  return result;
}

VelaResult VelaArchive2Creator::MakeKeys(std::array<VelaArchiveKey, 4>* keys) {
  for (VelaArchiveKey& key : *keys)
    if (Failed(secure_->CreateKey(key.data()))) return E_FAIL;
  return S_OK;
}

VelaResult VelaArchive2Creator::WriteChunks(IGStream* source, uint32_t size,
                                            const std::array<VelaArchiveKey, 4>& keys) {
  std::array<ref_ptr<IGSecure>, 4> ciphers;
  for (size_t i = 0; i < ciphers.size(); ++i) {
    ciphers[i] = VelaArchiveMakeCipher(secure_.get(), keys[i]);
    if (!ciphers[i]) return E_FAIL;
  }
  uint32_t index = 0;
  // done is 64-bit so that adding a chunk near 4 GiB cannot wrap. For a size of 300000, the chunks
  // are 131072, 131072 and 37856 bytes, with keys 0, 1 and 2.
  for (uint64_t done = 0; done < size; done += kVelaArchiveChunkSize, ++index) {
    auto length = static_cast<uint32_t>(std::min<uint64_t>(kVelaArchiveChunkSize, size - done));
    ref_ptr<IGBuffer> chunk(new VelaBuffer());
    if (Failed(chunk->Allocate(length))) return E_FAIL;
    // A source shorter than its size says would leave a record that lies.
    if (source->Read(chunk->GetPointer(), length) != length) return E_FAIL;
    if (!VelaArchiveApplyCipher(ciphers[index % 4].get(), true, &chunk)) return E_FAIL;
    if (Failed(WriteBuffer(chunk.get()))) return E_FAIL;
  }
  return S_OK;
}

VelaResult VelaArchive2Creator::WriteBuffer(IGBuffer* buffer) {
  uint32_t size = buffer->GetSize();
  // A short write counts as a failure.
  return output_->Write(buffer->GetPointer(), size) == size ? S_OK : E_FAIL;
}
