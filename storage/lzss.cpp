#include "storage/lzss.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

constexpr int kRing = static_cast<int>(VelaLZSS::kRingSize);
constexpr int kMax = static_cast<int>(VelaLZSS::kMaxMatch);
constexpr int kStart = kRing - kMax;  // the ring's first write position
constexpr int kNil = kRing;           // "no node" in the search trees
constexpr uint64_t kMaxOutput = std::numeric_limits<uint32_t>::max();

}  // namespace

// The classic binary-tree match search: one tree per first byte, holding the
// ring positions of the last kRing - kMax bytes, each tree ordered by the
// kMax bytes that start at a position.
struct VelaLZSS::EncoderState {
  // The ring, with the first kMax - 1 bytes mirrored after its end so that a
  // comparison never has to wrap.
  uint8_t text[kRing + kMax - 1];
  int left[kRing + 1];
  int right[kRing + 257];  // entries kRing + 1 + b are the roots of the trees
  int parent[kRing + 1];
  int match_position = 0;
  int match_length = 0;

  void Reset() {
    std::memset(text, 0, sizeof(text));
    for (int i = kRing + 1; i <= kRing + 256; ++i) right[i] = kNil;
    for (int i = 0; i < kRing; ++i) parent[i] = kNil;
  }

  // Adds position r to its tree and records the longest match found on the
  // way. A node with a full-length match is replaced by r, so that the newer
  // (nearer) position is kept.
  void Insert(int r) {
    const uint8_t* key = &text[r];
    int p = kRing + 1 + key[0];
    int cmp = 1;
    right[r] = left[r] = kNil;
    match_length = 0;
    for (;;) {
      int& next = cmp >= 0 ? right[p] : left[p];
      if (next == kNil) {
        next = r;
        parent[r] = p;
        return;
      }
      p = next;
      int i = 1;
      for (; i < kMax; ++i) {
        cmp = key[i] - text[p + i];
        if (cmp != 0) break;
      }
      if (i > match_length) {
        match_position = p;
        match_length = i;
        if (i >= kMax) break;
      }
    }
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    if (right[parent[p]] == p)
      right[parent[p]] = r;
    else
      left[parent[p]] = r;
    parent[p] = kNil;
  }

  void Remove(int p) {
    if (parent[p] == kNil) return;
    int q;
    if (right[p] == kNil) {
      q = left[p];
    } else if (left[p] == kNil) {
      q = right[p];
    } else {
      q = left[p];
      if (right[q] != kNil) {
        do q = right[q];
        while (right[q] != kNil);
        right[parent[q]] = left[q];
        parent[left[q]] = parent[q];
        left[q] = left[p];
        parent[left[p]] = q;
      }
      right[q] = right[p];
      parent[right[p]] = q;
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p)
      right[parent[p]] = q;
    else
      left[parent[p]] = q;
    parent[p] = kNil;
  }
};

namespace {

// Collects one group (flag byte and up to eight items) and moves it to the
// output when full; counts only when there is no output.
class GroupWriter {
 public:
  GroupWriter(uint8_t* destination, uint64_t capacity) : destination_(destination), capacity_(capacity) {}

  bool Literal(uint8_t byte) {
    group_[0] |= mask_;
    group_[used_++] = byte;
    return Next();
  }
  bool Match(int position, int length) {
    group_[used_++] = static_cast<uint8_t>(position);
    group_[used_++] = static_cast<uint8_t>(((position >> 4) & 0xF0) | (kMax - length));
    return Next();
  }
  bool Finish() { return used_ <= 1 || Flush(); }
  uint64_t Written() const { return written_; }

 private:
  bool Next() {
    mask_ = static_cast<uint8_t>(mask_ << 1);
    return mask_ != 0 || Flush();
  }
  bool Flush() {
    if (written_ + used_ > capacity_) return false;
    if (destination_) std::memcpy(destination_ + written_, group_, used_);
    written_ += used_;
    group_[0] = 0;
    used_ = 1;
    mask_ = 1;
    return true;
  }

  uint8_t* destination_;
  uint64_t capacity_;
  uint64_t written_ = 0;
  uint8_t group_[17] = {0};
  uint32_t used_ = 1;
  uint8_t mask_ = 1;
};

}  // namespace

// The encoder's trees are made on first use: most coders only decode.
VelaLZSS::VelaLZSS() { std::memset(ring_, 0, sizeof(ring_)); }

VelaLZSS::~VelaLZSS() = default;

int VelaLZSS::Encode(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity,
                     uint32_t* encoded_size) {
  return EncodeUpTo(source, source_size, destination, destination ? capacity : 0, encoded_size);
}

int VelaLZSS::MeasureEncoded(const uint8_t* source, uint32_t source_size, uint32_t* encoded_size) {
  return EncodeUpTo(source, source_size, nullptr, kMaxOutput, encoded_size);
}

int VelaLZSS::EncodeUpTo(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint64_t capacity,
                         uint32_t* encoded_size) {
  if (encoded_size) *encoded_size = 0;
  if (!source || source_size == 0) return kFailure;
  if (!encoder_) encoder_ = std::make_unique<EncoderState>();
  EncoderState& e = *encoder_;
  e.Reset();
  GroupWriter out(destination, capacity);
  uint32_t in = 0;
  int s = 0;
  int r = kStart;
  int ahead = 0;  // bytes in the look-ahead, from r on
  while (ahead < kMax && in < source_size) e.text[r + ahead++] = source[in++];
  for (int i = 1; i <= kMax; ++i) e.Insert(r - i);
  e.Insert(r);
  do {
    if (e.match_length > ahead) e.match_length = ahead;
    bool fits;
    if (e.match_length < static_cast<int>(kMinMatch)) {
      e.match_length = 1;
      fits = out.Literal(e.text[r]);
    } else {
      fits = out.Match(e.match_position, e.match_length);
    }
    if (!fits) return kFailure;
    int consumed = e.match_length;
    int i = 0;
    for (; i < consumed && in < source_size; ++i) {
      uint8_t byte = source[in++];
      e.Remove(s);
      e.text[s] = byte;
      if (s < kMax - 1) e.text[s + kRing] = byte;
      s = (s + 1) & (kRing - 1);
      r = (r + 1) & (kRing - 1);
      e.Insert(r);
    }
    for (; i < consumed; ++i) {  // the input is used up: drain the look-ahead
      e.Remove(s);
      s = (s + 1) & (kRing - 1);
      r = (r + 1) & (kRing - 1);
      if (--ahead) e.Insert(r);
    }
  } while (ahead > 0);
  if (!out.Finish()) return kFailure;
  if (encoded_size) *encoded_size = static_cast<uint32_t>(out.Written());
  return kSuccess;
}

int VelaLZSS::Encode(const uint8_t* source, uint32_t source_size, std::vector<uint8_t>* destination,
                     uint32_t* encoded_size) {
  if (encoded_size) *encoded_size = 0;
  if (!destination || source_size == 0) return kFailure;
  uint64_t twice = uint64_t{source_size} * 2;
  // The encoding must stay below twice the source size.
  uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(twice - 1, kMaxOutput));
  destination->assign(twice, 0);
  uint32_t size = 0;
  int result = Encode(source, source_size, destination->data(), capacity, &size);
  destination->resize(result == kSuccess ? size : 0);
  if (encoded_size) *encoded_size = size;
  return result;
}

VelaLZSS::DecodeRun VelaLZSS::Run(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint64_t capacity,
                                  bool stop_when_full) {
  std::memset(ring_, 0, sizeof(ring_));
  DecodeRun run;
  if (!source) return run;
  uint32_t r = kStart;
  uint32_t in = 0;
  uint64_t out = 0;
  unsigned flags = 0;
  auto emit = [&](uint8_t byte) {
    if (destination) destination[out] = byte;
    ++out;
    ring_[r] = byte;
    r = (r + 1) & (kRingSize - 1);
  };
  for (;;) {
    if (stop_when_full && out >= capacity) break;
    flags >>= 1;
    if ((flags & 0x100) == 0) {  // the group's eight items are used up
      if (in >= source_size) break;
      flags = source[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= source_size) break;
      if (out >= capacity) {
        run.overflow = true;
        break;
      }
      emit(source[in++]);
      continue;
    }
    if (source_size - in < 2) break;
    uint32_t low = source[in];
    uint32_t high = source[in + 1];
    in += 2;
    uint32_t position = low | ((high & 0xF0) << 4);
    uint32_t length = kMaxMatch - (high & 0x0F);
    // Byte by byte: a match may overlap the bytes it is producing.
    for (uint32_t k = 0; k < length; ++k) {
      if (out >= capacity) {
        run.overflow = !stop_when_full;
        break;
      }
      emit(ring_[(position + k) & (kRingSize - 1)]);
    }
    if (run.overflow) break;
  }
  run.produced = out;
  run.consumed = in;
  return run;
}

int VelaLZSS::Decode(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t decoded_size,
                     uint32_t* consumed) {
  if (consumed) *consumed = 0;
  if (decoded_size == 0 || !destination || decoded_size > MaxDecodedSize(source_size)) return kFailure;
  DecodeRun run = Run(source, source_size, destination, decoded_size, true);
  if (consumed) *consumed = run.consumed;
  return run.produced == decoded_size ? kSuccess : kFailure;
}

int VelaLZSS::Decode(const uint8_t* source, uint32_t source_size, std::vector<uint8_t>* destination,
                     uint32_t decoded_size, uint32_t* consumed) {
  if (consumed) *consumed = 0;
  if (!destination || decoded_size == 0 || decoded_size > MaxDecodedSize(source_size)) return kFailure;
  destination->assign(decoded_size, 0);
  return Decode(source, source_size, destination->data(), decoded_size, consumed);
}

int VelaLZSS::DecodeAll(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity,
                        uint32_t* decoded_size) {
  DecodeRun run = Run(source, source_size, destination, destination ? capacity : 0, false);
  if (decoded_size) *decoded_size = static_cast<uint32_t>(run.produced);
  return run.overflow ? kFailure : kSuccess;
}

int VelaLZSS::MeasureDecoded(const uint8_t* source, uint32_t source_size, uint32_t* decoded_size) {
  DecodeRun run = Run(source, source_size, nullptr, kMaxOutput, false);
  if (decoded_size) *decoded_size = static_cast<uint32_t>(run.produced);
  return run.overflow ? kFailure : kSuccess;
}

namespace {

ref_ptr<IGBuffer> NewBuffer(uint32_t size) {
  ref_ptr<IGBuffer> buffer = VelaCreate<IGBuffer>(vela_id::kBuffer);
  if (!buffer || Failed(buffer->Allocate(size))) return nullptr;
  return buffer;
}

}  // namespace

ref_ptr<IGBuffer> CompressToBuffer(const uint8_t* bytes, uint32_t size) {
  VelaLZSS coder;
  uint32_t encoded_size = 0;
  if (coder.MeasureEncoded(bytes, size, &encoded_size) != VelaLZSS::kSuccess) return nullptr;
  ref_ptr<IGBuffer> buffer = NewBuffer(encoded_size);
  if (!buffer) return nullptr;
  uint32_t written = 0;
  if (coder.Encode(bytes, size, buffer->GetPointer(), encoded_size, &written) != VelaLZSS::kSuccess ||
      written != encoded_size)
    return nullptr;
  return buffer;
}

namespace {

// The match search of the quick encoder: for each three-byte prefix the
// latest position holding it, and for each position (modulo the ring) the
// one before it with the same prefix.
class QuickMatcher {
 public:
  static constexpr uint32_t kRingSize = VelaLZSS::kRingSize;
  static constexpr uint32_t kMaxMatch = VelaLZSS::kMaxMatch;
  static constexpr uint32_t kMinMatch = VelaLZSS::kMinMatch;
  static constexpr uint32_t kWindow = kRingSize - kMaxMatch;  // how far back a match may start
  static constexpr int kChain = 8;                            // candidates tried per position
  // Positions inside a match that join the chains: the first few only, as
  // later ones seldom start a longer match than the chains already offer.
  static constexpr uint32_t kInsertedOfMatch = 4;

  QuickMatcher(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) { heads_.fill(-1); }

  void Insert(uint32_t position) {
    if (position + kMinMatch > size_) return;
    uint32_t hash = Hash(position);
    previous_[position & (kRingSize - 1)] = heads_[hash];
    heads_[hash] = static_cast<int32_t>(position);
  }

  // The longest match for the bytes at position (its length, 0 for none
  // of kMin bytes or more), and where it starts in *from.
  uint32_t Longest(uint32_t position, uint32_t* from) const {
    if (position + kMinMatch > size_) return 0;
    const uint32_t limit = std::min<uint32_t>(kMaxMatch, size_ - position);
    uint32_t best = 0;
    int32_t candidate = heads_[Hash(position)];
    // A position within the window still has its own chain entry: the slot
    // is only reused a whole ring later.
    for (int tries = 0; candidate >= 0 && tries < kChain; ++tries) {
      const auto start = static_cast<uint32_t>(candidate);
      if (position - start > kWindow) break;
      const uint32_t length = CommonLength(bytes_ + start, bytes_ + position, limit);
      if (length > best) {
        best = length;
        *from = start;
        if (length == limit) break;
      }
      candidate = previous_[start & (kRingSize - 1)];
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  static constexpr int kHashBits = 14;

  // How many bytes a and b share from the start, up to limit; eight at a
  // time where the machine's order allows.
  static uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t length = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; length + 8 <= limit; length += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) return length + static_cast<uint32_t>(std::countr_zero(x ^ y) / 8);
      }
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
  }

  uint32_t Hash(uint32_t position) const {
    uint32_t key = bytes_[position] | bytes_[position + 1] << 8 | bytes_[position + 2] << 16;
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  const uint8_t* bytes_;
  uint32_t size_;
  std::array<int32_t, 1 << kHashBits> heads_;
  std::array<int32_t, kRingSize> previous_{};
};

}  // namespace

ref_ptr<IGBuffer> CompressToBufferQuick(const uint8_t* bytes, uint32_t size) {
  if (!bytes || size == 0) return nullptr;
  std::vector<uint8_t> out;
  out.reserve(VelaLZSS::MaxEncodedSize(size));
  auto matcher = std::make_unique<QuickMatcher>(bytes, size);
  size_t flags_at = 0;
  int item = 8;  // items in the current group
  uint32_t position = 0;
  while (position < size) {
    if (item == 8) {
      flags_at = out.size();
      out.push_back(0);
      item = 0;
    }
    uint32_t from = 0;
    const uint32_t length = matcher->Longest(position, &from);
    if (length > 0) {
      const uint32_t ring = (kStart + from) & (VelaLZSS::kRingSize - 1);
      out.push_back(static_cast<uint8_t>(ring & 0xFF));
      out.push_back(static_cast<uint8_t>(((ring >> 4) & 0xF0) | (VelaLZSS::kMaxMatch - length)));
      for (uint32_t k = 0; k < std::min(length, QuickMatcher::kInsertedOfMatch); ++k) matcher->Insert(position + k);
      position += length;
    } else {
      out[flags_at] |= static_cast<uint8_t>(1u << item);
      out.push_back(bytes[position]);
      matcher->Insert(position);
      ++position;
    }
    ++item;
  }
  if (out.size() > UINT32_MAX) return nullptr;
  ref_ptr<IGBuffer> buffer = NewBuffer(static_cast<uint32_t>(out.size()));
  if (!buffer) return nullptr;
  std::memcpy(buffer->GetPointer(), out.data(), out.size());
  return buffer;
}

ref_ptr<IGBuffer> DecompressToBuffer(const uint8_t* encoded, uint32_t encoded_size, uint32_t decoded_size) {
  if (!encoded && encoded_size > 0) return nullptr;
  VelaLZSS coder;
  if (decoded_size == 0 && coder.MeasureDecoded(encoded, encoded_size, &decoded_size) != VelaLZSS::kSuccess)
    return nullptr;
  if (decoded_size > VelaLZSS::MaxDecodedSize(encoded_size)) return nullptr;
  ref_ptr<IGBuffer> buffer = NewBuffer(decoded_size);
  if (!buffer) return nullptr;
  if (decoded_size == 0) return buffer;
  uint32_t produced = 0;
  if (coder.DecodeAll(encoded, encoded_size, buffer->GetPointer(), decoded_size, &produced) != VelaLZSS::kSuccess ||
      produced != decoded_size)
    return nullptr;
  return buffer;
}
