// The reference-counted byte buffer behind binary values and coders.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"

class IGBuffer : public IUnknown {
 public:
  // Discards the old bytes and allocates size uninitialised bytes.
  virtual VelaResult Allocate(uint32_t size) = 0;
  // Allocates anew and keeps the common prefix.
  virtual VelaResult Resize(uint32_t size) = 0;
  virtual VelaResult Free() = 0;
  virtual uint8_t* GetPointer() = 0;
  virtual uint32_t GetSize() = 0;
};

class VelaBuffer final : public VelaTracked<IGBuffer> {
 public:
  ~VelaBuffer() override;
  VelaResult Allocate(uint32_t size) override;
  VelaResult Resize(uint32_t size) override;
  VelaResult Free() override;
  uint8_t* GetPointer() override { return bytes_; }
  uint32_t GetSize() override { return size_; }

 private:
  uint8_t* bytes_ = nullptr;
  uint32_t size_ = 0;
};
