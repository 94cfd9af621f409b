// Basic types shared by every part of the engine: status codes and rectangles.
#pragma once

#include <cstdint>

// Status codes in the usual component style: non-negative is success.
using VelaResult = int32_t;

constexpr VelaResult S_OK = 0;
constexpr VelaResult E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr VelaResult E_VELA_NO_OBJECT = static_cast<int32_t>(0x80010002u);
constexpr VelaResult E_VELA_MODULE = static_cast<int32_t>(0x80010100u);
constexpr VelaResult S_VELA_MODULE_LOADED = 0x00010100;

inline bool Succeeded(VelaResult r) { return r >= 0; }
inline bool Failed(VelaResult r) { return r < 0; }

// A screen rectangle; right and bottom are exclusive.
struct VelaRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const VelaRect&) const = default;
};

struct VelaPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const VelaPoint&) const = default;
};

struct VelaSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const VelaSize&) const = default;
};
