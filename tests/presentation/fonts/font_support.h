// Shared by the font tests: a manager with the program's classes and the
// graphics module (for pictures), masks and pictures made by hand, and font
// files made in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/fonts/font.h"
#include "framework/module_api/picture.h"
#include "game/program_classes.h"
#include "presentation/fonts/font_file.h"
#include "presentation/fonts/vela_font.h"
#include "storage/mem_stream.h"
#include "support/captured_output.h"

namespace font_test {

inline VelaGlyphCoverage Coverage(int32_t width, int32_t height, std::initializer_list<uint8_t> values) {
  VelaGlyphCoverage coverage{width, height, values};
  coverage.values.resize(static_cast<size_t>(width) * height);
  return coverage;
}

inline VelaGlyphCoverage Filled(int32_t width, int32_t height, uint8_t value) {
  return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, value)};
}

inline uint32_t Argb(VelaColor color) {
  return uint32_t{color.a} << 24 | uint32_t{color.r} << 16 | uint32_t{color.g} << 8 | color.b;
}

// The pixel at (x, y) of a picture.
inline uint32_t PixelAt(IGBg* picture, int32_t x, int32_t y) {
  return picture->GetPixels()[static_cast<size_t>(y) * (picture->GetPitch() / 4) + x];
}

// A font file of the given glyphs, each a mask of one value.
struct FileGlyph {
  uint16_t code;
  int16_t width;
  int16_t height;
  uint8_t value;
};
inline std::vector<uint8_t> FontFileBytes(std::initializer_list<FileGlyph> glyphs) {
  VelaFontFileWriter writer;
  for (const FileGlyph& glyph : glyphs) {
    VelaGlyphMetrics metrics{glyph.width, glyph.height, static_cast<int16_t>(glyph.height - 2), 0, glyph.width};
    EXPECT_TRUE(writer.Add(glyph.code, metrics, Filled(glyph.width, glyph.height, glyph.value)));
  }
  return writer.Bytes();
}

// A font loaded from such bytes.
inline ref_ptr<IGFont> LoadedFont(std::vector<uint8_t> bytes) {
  ref_ptr<IGFont> font(new VelaFont());
  ref_ptr<VelaMemStream> stream(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(font->Load(stream.get()), S_OK);
  return font;
}

// The program's classes and the graphics module, with everything shown
// captured.
class FontFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager_.Started());
    ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so"), S_OK);
  }
  ref_ptr<IGFontMaker> Maker() { return VelaCreate<IGFontMaker>(vela_id::kFontMakerClass); }
  ref_ptr<IGFont> SystemFont(const char* face, int32_t size) {
    ref_ptr<IGFont> font = VelaCreate<IGFont>(vela_id::kFontClass);
    EXPECT_EQ(font->Create(size, face, 4), S_OK) << size;
    return font;
  }
  ref_ptr<IGBg> Picture(int32_t width, int32_t height) {
    ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
    EXPECT_EQ(picture->Create(width, height, kPixelAlpha), S_OK);
    return picture;
  }

  vela_test::CapturedOutput output_;
  VelaInterfaceMngScope manager_{VelaRegisterProgramClasses};
};

}  // namespace font_test
