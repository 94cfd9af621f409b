// The byte stream every file, archive entry and memory block is read through.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"

// Positions and sizes are unsigned 32-bit byte counts from the start.
class IGStream : public IUnknown {
 public:
  virtual uint32_t Read(void* destination, uint32_t count) = 0;
  virtual uint32_t Write(const void* source, uint32_t count) = 0;
  virtual uint32_t Seek(uint32_t position) = 0;
  virtual uint32_t GetSize() = 0;
  virtual uint32_t Tell() = 0;
};
