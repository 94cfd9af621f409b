// One scalable font face rendered to 1-bit glyph bitmaps (FreeType).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A rendered glyph. Positions are whole pixels from the pen on the baseline,
// y upwards.
struct MonoGlyph {
  int32_t advance = 0;  // the pen's move to the next glyph
  int32_t left = 0;     // the bitmap's left column
  int32_t top = 0;      // the bitmap's top row above the baseline
  int32_t width = 0;    // the bitmap's columns and rows
  int32_t rows = 0;
  int32_t pitch = 0;          // bytes from one row to the next
  std::vector<uint8_t> bits;  // rows * pitch bytes, the left pixel in the high bit
  bool Bit(int32_t x, int32_t y) const { return (bits[static_cast<size_t>(y * pitch + x / 8)] >> (7 - x % 8)) & 1; }
};

class OutlineFont {
 public:
  OutlineFont();
  ~OutlineFont();
  OutlineFont(const OutlineFont&) = delete;
  OutlineFont& operator=(const OutlineFont&) = delete;

  // Opens a font file (face index inside a collection). False when it cannot
  // be read or is not a scalable font.
  bool Open(const std::string& path, int index);
  bool IsOpen() const;
  // Scales the face so that its ascent plus descent is this many pixels
  // (the cell height of a Windows font description).
  bool SetCellHeight(int32_t pixels);
  // The scaled ascent and the widest advance of the face, in pixels.
  int32_t Ascent() const;
  int32_t MaxAdvance() const;
  std::string FamilyName() const;

  // True when the face has a glyph of its own for the code point.
  bool HasChar(char32_t code) const;
  // Renders the code point's glyph (the face's missing-glyph shape when it
  // has none). False on a rendering failure.
  bool RenderMono(char32_t code, MonoGlyph* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
