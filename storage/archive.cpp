/*
 * Reads and writes encrypted archives. Open decrypts a fixed-size header with the header key,
 * checks the directory's bounds, and strips the directory's four cipher layers. It then loads the
 * result as a CDB node, which becomes the index. OpenEntry looks a path up in that index and
 * returns a stream over the archive's shared stream with the entry's four ciphers. Writing goes
 * through VelaArchive2Creator from CreateOnStream to Finish, and reading and writing exclude each
 * other.
 */
#include "storage/archive.h"

#include <array>
#include <utility>

#include "framework/component/buffer.h"
#include "storage/archive_creator.h"
#include "storage/archive_stream.h"
#include "storage/cdb_node.h"
#include "storage/file_stream.h"

namespace {

// Reads exactly size bytes into a new buffer; null when the stream is short.
ref_ptr<IGBuffer> ReadBuffer(IGStream* stream, uint32_t size) {
  ref_ptr<IGBuffer> buffer(new VelaBuffer());
  if (Failed(buffer->Allocate(size))) return nullptr;
  if (stream->Read(buffer->GetPointer(), size) != size) return nullptr;
  return buffer;
}

}  // namespace

bool VelaArchiveApplyCipher(IGSecure* cipher, bool encrypt, ref_ptr<IGBuffer>* buffer) {
  if (!cipher || !*buffer) return false;
  IGBuffer* result = nullptr;
  VelaResult status = encrypt ? cipher->Encrypt(buffer->get(), &result) : cipher->Decrypt(buffer->get(), &result);
  // The result is adopted even when the status failed, so it is still released.
  if (!result) return false;
  ref_ptr<IGBuffer> made = ref_ptr<IGBuffer>::Adopt(result);
  // A cipher must keep the length; on any failure *buffer is left as it was.
  if (Failed(status) || made->GetSize() != (*buffer)->GetSize()) return false;
  *buffer = std::move(made);
  return true;
}

ref_ptr<IGSecure> VelaArchiveMakeCipher(IGSecureMng* secure, const VelaArchiveKey& key) {
  IGSecure* cipher = nullptr;
  // Any failure, including a null manager, yields null.
  if (!secure || Failed(secure->CreateCipher(key.data(), &cipher)) || !cipher) return nullptr;
  return ref_ptr<IGSecure>::Adopt(cipher);
}

VelaArchive2::VelaArchive2() : header_key_(VelaGetArchiveHeaderKey()) {}

VelaArchive2::~VelaArchive2() = default;

VelaResult VelaArchive2::Open(IGStream* stream) {
  // A failed Open never leaves the index or stream of an earlier archive behind.
  CloseReading();
  // Open fails while a creation is in progress.
  if (!stream || creator_) return E_FAIL;
  // The archive may start mid-stream; every offset in it is relative to this position.
  uint32_t start = stream->Tell();
  secure_ = VelaGetSecureMng();
  if (!secure_) return E_FAIL;
  if (Failed(ReadDirectory(stream, start, stream->GetSize()))) {
    CloseReading();
    return E_FAIL;
  }
  stream_ = ref_ptr<IGStream>(stream);
  start_ = start;
  return S_OK;
}

VelaResult VelaArchive2::ReadDirectory(IGStream* stream, uint32_t start, uint32_t stream_size) {
  // Every offset and size below comes from the file: compare them with what
  // the stream holds, in 64 bits, before they are used.
  if (stream_size < start || stream_size - start < kVelaArchiveHeaderSize) return E_FAIL;
  ref_ptr<IGBuffer> header_bytes = ReadBuffer(stream, kVelaArchiveHeaderSize);
  ref_ptr<IGSecure> header_cipher = VelaArchiveMakeCipher(secure_.get(), header_key_);
  if (!header_bytes || !VelaArchiveApplyCipher(header_cipher.get(), false, &header_bytes)) return E_FAIL;
  VelaArchiveHeader header;
  if (!VelaUnpackArchiveHeader(header_bytes->GetPointer(), &header)) return E_FAIL;

  // The sum is taken in 64 bits so it cannot wrap. For example, start 0x10, offset 0xFFFFFFF0 and
  // size 0x20 give 0x100000020, which fails the check, whereas a 32-bit sum would wrap to 0x20.
  uint64_t directory_end = uint64_t{start} + header.directory_offset + header.directory_size;
  if (header.directory_offset < kVelaArchiveHeaderSize || header.directory_size == 0 || directory_end > stream_size)
    return E_FAIL;
  // The check above keeps this sum within stream_size.
  stream->Seek(start + header.directory_offset);
  ref_ptr<IGBuffer> directory = ReadBuffer(stream, header.directory_size);
  if (!directory) return E_FAIL;
  // The layers are removed from key 3 down to key 0; failure at any layer fails Open.
  for (int key = 3; key >= 0; --key) {
    ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(secure_.get(), header.keys[key]);
    if (!VelaArchiveApplyCipher(cipher.get(), false, &directory)) return E_FAIL;
  }

  ref_ptr<IGCDBNode> index(new VelaCDBNode());
  // A load that yields 0 is treated as failure.
  if (index->LoadFromBuffer(directory.get()) == 0) return E_FAIL;
  index_ = std::move(index);
  // FindRecord uses format_ to turn paths into index names, and uses stream_size_ to bound each
  // record.
  format_ = header.format;
  stream_size_ = stream_size;
  return S_OK;
}

VelaResult VelaArchive2::OpenEntry(std::string_view path, IGStream** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  VelaArchiveRecord record;
  if (Failed(FindRecord(path, &record))) return E_FAIL;
  std::array<ref_ptr<IGSecure>, 4> ciphers;
  for (size_t i = 0; i < ciphers.size(); ++i) {
    ciphers[i] = VelaArchiveMakeCipher(secure_.get(), record.keys[i]);
    if (!ciphers[i]) return E_FAIL;
  }
  // Each entry stream shares stream_ with the archive and with the other entries.
  stream_->Seek(start_);
  auto* entry = new VelaArchiveStream2(stream_, start_, record.offset, record.size, ciphers);
  // The reference handed out through *out belongs to the caller.
  entry->AddRef();
  *out = entry;
  return S_OK;
}

VelaResult VelaArchive2::FindRecord(std::string_view path, VelaArchiveRecord* record) {
  if (!index_) return E_FAIL;
  std::string name = VelaArchiveEntryName(path, format_);
  if (name.empty()) return E_FAIL;
  auto* value = dynamic_cast<IGCDBDataBinary*>(index_->FindData(name));
  if (!value || value->GetType() != kCDBTypeBinary) return E_FAIL;
  if (value->GetSize() < kVelaArchiveRecordSize || !value->GetPointer()) return E_FAIL;
  *record = VelaUnpackArchiveRecord(value->GetPointer());
  // Each record's range is checked in 64 bits against the stream size recorded by Open.
  if (uint64_t{start_} + record->offset + record->size > stream_size_) return E_FAIL;
  return S_OK;
}

VelaResult VelaArchive2::GetIndex(IGCDBNode** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!index_) return E_FAIL;
  // As in OpenEntry, the caller receives its own reference.
  index_->AddRef();
  *out = index_.get();
  return S_OK;
}

VelaResult VelaArchive2::Create(const char* path) {
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  if (!file->Open(path, "wb")) return E_FAIL;
  return CreateOnStream(file.get());
}

VelaResult VelaArchive2::CreateOnStream(IGStream* stream) {
  CloseReading();
  // Any unfinished creation is dropped.
  creator_.reset();
  if (!stream) return E_FAIL;
  ref_ptr<IGSecureMng> secure = VelaGetSecureMng();
  if (!secure) return E_FAIL;
  // The creator uses the same header key that reading uses.
  creator_ = std::make_unique<VelaArchive2Creator>(secure, header_key_, create_format_);
  if (Failed(creator_->Begin(stream))) {
    creator_.reset();
    return E_FAIL;
  }
  return S_OK;
}

VelaResult VelaArchive2::AddMemory(std::string_view path, const void* bytes, uint32_t size) {
  return creator_ ? creator_->AddMemory(path, bytes, size) : E_FAIL;
}

VelaResult VelaArchive2::AddStream(std::string_view path, IGStream* stream, uint32_t flags) {
  return creator_ ? creator_->AddStream(path, stream, flags) : E_FAIL;
}

VelaResult VelaArchive2::Finish() {
  if (!creator_) return E_FAIL;
  VelaResult result = creator_->Finish();
  // The creator is released even when Finish fails, so a second Finish returns E_FAIL.
  creator_.reset();
  return result;
}

void VelaArchive2::CloseReading() {
  // creator_ is left alone; CreateOnStream manages it.
  index_ = nullptr;
  stream_ = nullptr;
  start_ = 0;
  stream_size_ = 0;
}
