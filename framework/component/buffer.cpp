/*
 * Manages one malloc'd block and its size, keeping size_ at zero whenever bytes_ is null.
 */
#include "framework/component/buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

VelaBuffer::~VelaBuffer() { std::free(bytes_); }

VelaResult VelaBuffer::Allocate(uint32_t size) {
  Free();
  // After Free, a zero size leaves the buffer empty and still reports success.
  if (size == 0) return S_OK;
  bytes_ = static_cast<uint8_t*>(std::malloc(size));
  // On failure the old bytes are already gone and the buffer stays empty.
  if (!bytes_) return E_FAIL;
  size_ = size;
  return S_OK;
}

VelaResult VelaBuffer::Resize(uint32_t size) {
  if (size == 0) return Free();
  // A new block is allocated even when shrinking; if that fails, the old bytes and size stay as
  // they were.
  auto* grown = static_cast<uint8_t*>(std::malloc(size));
  if (!grown) return E_FAIL;
  // Copies the shorter length: growing from 10 to 16 copies 10 bytes and leaves the last 6
  // uninitialised, while shrinking to 4 copies 4.
  if (bytes_) std::memcpy(grown, bytes_, std::min(size, size_));
  std::free(bytes_);
  bytes_ = grown;
  size_ = size;
  return S_OK;
}

VelaResult VelaBuffer::Free() {
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
  return S_OK;
}
