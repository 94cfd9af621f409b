// RenderToBg: a text sprite's characters drawn into one transparent picture
// with the straight-alpha "over", compared with a golden picture drawn with
// the pinned IPA fonts (see styled_text_golden_test.cpp for updating it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "presentation/text/text_sprite_support.h"
#include "support/png_image.h"

namespace {

using vela_test::RgbaImage;

// The set ids differ only in their last digit; each is registered with its own font and style in
// SetUp.
constexpr VelaGUID kMinchoSet{"{5B2E8C1D-0A4F-4E7B-9C3D-2F6A1B8E0C11}"};
constexpr VelaGUID kGothicSet{"{5B2E8C1D-0A4F-4E7B-9C3D-2F6A1B8E0C12}"};

class RenderToBgTest : public text_test::TextSpriteTest {
 protected:
  void SetUp() override {
    text_test::TextSpriteTest::SetUp();
    mincho_ = SystemFont("ＭＳ Ｐ明朝", 20);
    gothic_ = SystemFont("ＭＳ Ｐゴシック", 10);
    ref_ptr<IGBg> heart = Picture(20, 20);  // ▼ as a square with a soft rim
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x)
        heart->GetPixels()[y * 20 + x] = (x == 0 || y == 0 || x == 19 || y == 19 ? 0x60u : 0xFFu) << 24 | 0xFFFFFF;
    // The mincho font draws code 0x81A5 with this picture in place of its own glyph.
    mincho_->SetGaiji(0x81A5, heart.get(), nullptr);
    ASSERT_EQ(VelaRegisterStyleString(maker_.get(), kMinchoSet, mincho_.get(),
                                      "<font color=FDFF32FF color2=FF83B5FF><edge size=2 color=49120BFF>"),
              S_OK);
    ASSERT_EQ(VelaRegisterStyleString(maker_.get(), kGothicSet, gothic_.get(),
                                      "<font color=FFFFFFFF><edge size=1 color=0000007F>"),
              S_OK);
  }

  ref_ptr<IGFont> mincho_;
  ref_ptr<IGFont> gothic_;
};

TEST_F(RenderToBgTest, DrawsEveryCharacterIntoATransparentPictureOfTheSpritesSize) {
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());  // never shown: nothing is revealed
  VelaTextFonts fonts;
  fonts.body_font_set = kMinchoSet;
  fonts.ruby_font_set = kGothicSet;
  sprite->SetFonts(fonts);
  sprite->SetSpeed(1000);
  sprite->SetSize(150, 64);
  sprite->SetMargins(4, 12, 4, 0);
  sprite->SetText("%s", "<漢字=かんじ>の「▼」\n<#80FF80>色つき");
  IGBg* raw = nullptr;
  ASSERT_EQ(sprite->RenderToBg(&raw), S_OK);
  ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(raw);
  ASSERT_EQ(picture->GetWidth(), 150);
  ASSERT_EQ(picture->GetHeight(), 64);
  // The bottom-right pixel lies away from both lines of text, so it must stay fully transparent
  // zero.
  EXPECT_EQ(font_test::PixelAt(picture.get(), 149, 63), 0u);

  RgbaImage drawn{150, 64, {}};
  drawn.pixels.assign(picture->GetPixels(), picture->GetPixels() + 150 * 64);
  const std::string golden = std::string(VELA_TEST_DATA) + "/fonts/render_to_bg.png";
  // With VELA_UPDATE_GOLDEN set, the test rewrites the golden picture and passes without
  // comparing.
  if (std::getenv("VELA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(vela_test::WritePng(golden, drawn)) << golden;
    return;
  }
  RgbaImage expected;
  ASSERT_TRUE(vela_test::ReadPng(golden, &expected)) << golden;
  // Any difference fails; the drawn picture is saved in the temp folder so it can be set beside
  // the golden one.
  if (drawn == expected) return;
  const std::string actual = (std::filesystem::temp_directory_path() / "render_to_bg.png").string();
  vela_test::WritePng(actual, drawn);
  ADD_FAILURE() << "differs from " << golden << "; drawn now: " << actual;
}

}  // namespace
