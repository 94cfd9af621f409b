/*
 * Implements the name rules and hash shared with the nodes, byte-buffer creation, and the value
 * classes whose bodies need more than the header: the growable arrays and the binary value. Both
 * array types route every access through ReachIndex, so reads and writes past the end both grow
 * the array, up to kCDBMaxArrayGrowth. The binary value holds one reference to its buffer and
 * hands out extra ones only through GetBuffer.
 */
#include "storage/cdb_data.h"

#include <cstring>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"

uint32_t VelaCDBHash(std::string_view name) {
  uint32_t hash = 81504169u;
  for (char c : name) {
    // The byte counts as signed; the arithmetic wraps in 32 bits.
    uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    // Example: the one-byte name "A" (65) gives 65 + 97 * 81504169 - 32, which wraps to
    // 3610937130.
    hash = byte + 97u * hash - 32u;
  }
  return hash;
}

bool VelaCDBIsValidName(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    // A lead byte in the last position has no trail, so it falls through and is checked on its own
    // below.
    if (vela_sjis::IsLeadByte(static_cast<uint8_t>(name[i])) && i + 1 < name.size()) {
      ++i;  // the trail byte passes with its lead, even when it is 0x5C
      continue;
    }
    if (VelaIsCDBSeparator(name[i])) return false;
  }
  return true;
}

bool VelaCDBCheckName(std::string_view name) {
  if (VelaCDBIsValidName(name)) return true;
  // Copied so that %s gets a NUL-terminated string, which a string_view need not be.
  std::string text(name);
  ShowSystemError("キー名として異常です %s", text.c_str());
  return false;
}

IGBuffer* VelaCDBNewBuffer(uint32_t size) {
  IGBuffer* buffer = nullptr;
  if (VelaInterfaceMngClass* manager = GetInterfaceMng()) {
    IUnknown* object = nullptr;
    if (Succeeded(manager->CreateInstance(vela_id::kBuffer, &object)) && object) {
      buffer = dynamic_cast<IGBuffer*>(object);
      // An object that is not an IGBuffer is released, and the plain buffer is used instead.
      if (!buffer) object->Release();
    }
  }
  if (!buffer) {
    buffer = new VelaBuffer();
    // This is the caller's reference, which the Release below gives back when Allocate fails.
    buffer->AddRef();
  }
  if (Failed(buffer->Allocate(size))) {
    buffer->Release();
    return nullptr;
  }
  return buffer;
}

// ---- arrays ----------------------------------------------------------------

namespace {
// Whether an access at index may go ahead, growing the array when needed.
template <class Vector>
bool ReachIndex(Vector& elements, int32_t index) {
  if (index < 0) return false;
  if (static_cast<size_t>(index) < elements.size()) return true;
  if (index >= kCDBMaxArrayGrowth) return false;
  // New elements are zero or empty. For example, GetAt(3) on an empty array (with 3 under
  // kCDBMaxArrayGrowth) leaves four elements and returns 0.
  elements.resize(static_cast<size_t>(index) + 1);
  return true;
}
}  // namespace

VelaResult VelaCDBDataLongArray::SetAt(int32_t value, int32_t index) {
  if (!ReachIndex(values_, index)) return E_FAIL;
  values_[index] = value;
  return S_OK;
}

int32_t VelaCDBDataLongArray::GetAt(int32_t index) {
  if (!ReachIndex(values_, index)) return 0;
  return values_[index];
}

VelaResult VelaCDBDataStringArray::SetAt(std::string_view text, int32_t index) {
  if (!ReachIndex(texts_, index)) return E_FAIL;
  texts_[index].assign(text);
  return S_OK;
}

const char* VelaCDBDataStringArray::GetAt(int32_t index) {
  if (!ReachIndex(texts_, index)) return "";
  return texts_[index].c_str();
}

// ---- binary ----------------------------------------------------------------

VelaCDBDataBinary::~VelaCDBDataBinary() {
  if (buffer_) buffer_->Release();
}

VelaResult VelaCDBDataBinary::SetBuffer(IGBuffer* buffer) {
  // AddRef comes before Release so that passing the buffer already held does not drop its count to
  // zero in between.
  if (buffer) buffer->AddRef();
  if (buffer_) buffer_->Release();
  buffer_ = buffer;
  return S_OK;
}

VelaResult VelaCDBDataBinary::SetData(const void* bytes, uint32_t size) {
  IGBuffer* buffer = VelaCDBNewBuffer(size);
  if (!buffer) return E_FAIL;
  if (size > 0) std::memcpy(buffer->GetPointer(), bytes, size);
  SetBuffer(buffer);
  // Drops VelaCDBNewBuffer's reference, leaving only the one SetBuffer took.
  buffer->Release();
  return S_OK;
}

VelaResult VelaCDBDataBinary::GetBuffer(IGBuffer** out) {
  if (!buffer_) return E_FAIL;
  // The caller owns this added reference and must release it.
  buffer_->AddRef();
  *out = buffer_;
  return S_OK;
}

VelaResult VelaCDBDataBinary::GetData(uint8_t** bytes, uint32_t* size) {
  if (!buffer_) {
    *bytes = nullptr;
    *size = 0;
    return E_FAIL;
  }
  *bytes = buffer_->GetPointer();
  *size = buffer_->GetSize();
  return S_OK;
}

uint32_t VelaCDBDataBinary::GetSize() { return buffer_ ? buffer_->GetSize() : 0; }

uint8_t* VelaCDBDataBinary::GetPointer() { return buffer_ ? buffer_->GetPointer() : nullptr; }
