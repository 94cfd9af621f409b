#include "storage/archive_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/component/buffer.h"
#include "storage/archive_format.h"

VelaArchiveStream2::VelaArchiveStream2(ref_ptr<IGStream> archive, uint32_t start, uint32_t offset, uint32_t size,
                                       const std::array<ref_ptr<IGSecure>, 4>& ciphers)
    : archive_(std::move(archive)), ciphers_(ciphers), start_(start), offset_(offset), size_(size) {
  chunks_.reserve(kCachedChunks + 1);
}

uint32_t VelaArchiveStream2::Read(void* destination, uint32_t count) {
  if (!destination || position_ >= size_) return 0;
  count = std::min(count, size_ - position_);
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t done = 0;
  while (done < count) {
    uint32_t within = position_ % kVelaArchiveChunkSize;
    const Chunk* chunk = Touch(position_ / kVelaArchiveChunkSize);
    if (!chunk || chunk->length <= within) break;
    uint32_t part = std::min(count - done, chunk->length - within);
    std::memcpy(out + done, chunk->bytes->GetPointer() + within, part);
    done += part;
    position_ += part;
  }
  return done;
}

uint32_t VelaArchiveStream2::Write(const void*, uint32_t) { return 0; }

uint32_t VelaArchiveStream2::Seek(uint32_t position) {
  position_ = std::min(position, size_);
  return position_;
}

std::vector<uint32_t> VelaArchiveStream2::CachedChunks() const {
  std::vector<uint32_t> indexes;
  for (const Chunk& chunk : chunks_) indexes.push_back(chunk.index);
  return indexes;
}

const VelaArchiveStream2::Chunk* VelaArchiveStream2::Touch(uint32_t index) {
  auto found = std::find_if(chunks_.begin(), chunks_.end(), [index](const Chunk& c) { return c.index == index; });
  if (found != chunks_.end()) {
    std::rotate(chunks_.begin(), found, found + 1);
    return &chunks_.front();
  }
  Chunk chunk;
  if (!Decipher(index, &chunk)) return nullptr;
  chunks_.insert(chunks_.begin(), std::move(chunk));
  if (chunks_.size() > kCachedChunks) chunks_.resize(kCachedChunks);
  return &chunks_.front();
}

bool VelaArchiveStream2::Decipher(uint32_t index, Chunk* chunk) {
  uint64_t first = static_cast<uint64_t>(index) * kVelaArchiveChunkSize;
  if (first >= size_) return false;
  auto expected = static_cast<uint32_t>(std::min<uint64_t>(kVelaArchiveChunkSize, size_ - first));

  // The enciphered bytes go to one buffer that lives as long as the stream:
  // memory already in use (and in the processor's cache) reads much faster
  // than fresh memory for every chunk.
  if (!scratch_) scratch_ = ref_ptr<IGBuffer>(new VelaBuffer());
  if (scratch_->GetSize() != expected && Failed(scratch_->Allocate(expected))) return false;
  // Several entry streams share the archive stream: leave it where it was.
  uint32_t kept = archive_->Tell();
  archive_->Seek(static_cast<uint32_t>(start_ + offset_ + first));
  uint32_t got = archive_->Read(scratch_->GetPointer(), expected);
  archive_->Seek(kept);
  if (got == 0) return false;
  if (got < expected && Failed(scratch_->Resize(got))) return false;

  IGBuffer* plain = nullptr;
  if (Failed(ciphers_[index % 4]->Decrypt(scratch_.get(), &plain)) || !plain) return false;
  chunk->index = index;
  chunk->bytes = ref_ptr<IGBuffer>::Adopt(plain);
  // A cipher that gives back fewer bytes than it was given must not make the
  // reader copy past its buffer.
  chunk->length = std::min(got, chunk->bytes->GetSize());
  return true;
}
