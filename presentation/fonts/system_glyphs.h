// Glyphs of an installed font, drawn at quality times their size in one bit
// per pixel and reduced: each output pixel counts the set bits of its
// quality x quality cell, 256 / quality^2 for each (17 levels at quality 4).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/fonts/font.h"
#include "platform/outline_font.h"

class VelaSystemGlyphs {
 public:
  // The installed font behind a face name (Shift-JIS). False when no font is
  // found, or the size or quality is out of range.
  bool OpenFace(std::string_view face, int32_t size, int32_t quality);
  // A font file (TrueType or OpenType; index inside a collection).
  bool OpenFile(const std::string& path, int index, int32_t size, int32_t quality);
  bool IsOpen() const { return outline_.IsOpen(); }

  int32_t Size() const { return size_; }
  // The widest advance, in output pixels (rounded up).
  int32_t MaxWidth() const;
  std::string FamilyName() const { return outline_.FamilyName(); }
  // True when the font has its own glyph for the code.
  bool HasCode(uint16_t code) const;

  // The coverage (advance x size) and metrics of a code. False when the font
  // cannot draw it or its advance is 0.
  bool Render(uint16_t code, VelaGlyphCoverage* coverage, VelaGlyphMetrics* metrics);

 private:
  bool Scale(int32_t size, int32_t quality);

  platform::OutlineFont outline_;
  platform::MonoGlyph work_;
  int32_t size_ = 0;
  int32_t quality_ = 1;
};
