// Shared by the text sprite tests: a root job and a frame counter on a fake
// clock, and a glyph maker (registered as the program's) with two font sets
// made from font files of fixed metrics: body characters 20 (full-width) or
// 10 (half-width) wide and 20 high, with an edge of 1; ruby 10 x 10.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text_scanner.h"
#include "framework/jobs/counter.h"
#include "framework/root/vela_root_job.h"
#include "platform/clock.h"
#include "presentation/fonts/font_support.h"
#include "presentation/text/style_string.h"
#include "presentation/text/text_sprite.h"

namespace text_test {

inline constexpr VelaGUID kBodySet{"{5B2E8C1D-0A4F-4E7B-9C3D-2F6A1B8E0C01}"};
inline constexpr VelaGUID kRubySet{"{5B2E8C1D-0A4F-4E7B-9C3D-2F6A1B8E0C02}"};
inline constexpr char kBodyStyle[] = "<font color=FFFFFFFF><edge size=1 color=000000FF>";
inline constexpr char kRubyStyle[] = "<font color=FFFF00FF>";
// Every character the tests write.
inline constexpr char kCharacters[] = "あいうえおかきくけこん漢字「」。、▼abc1234567890% ";

inline std::vector<uint16_t> CodesOf(std::string_view text) {
  std::vector<uint16_t> codes;
  for (VelaTextScanner scan(text); !scan.AtEnd(); scan.Advance()) codes.push_back(scan.Code());
  return codes;
}

// A font file of every test character, each fully covered.
inline ref_ptr<IGFont> FixedFont(bool ruby) {
  VelaFontFileWriter writer;
  for (uint16_t code : CodesOf(kCharacters)) {
    const int16_t width = ruby ? 10 : code > 0xFF ? 20 : 10, height = ruby ? 10 : 20;
    const VelaGlyphMetrics metrics{width, height, static_cast<int16_t>(height - 4), 0, width};
    EXPECT_TRUE(writer.Add(code, metrics, font_test::Filled(width, height, 255)));
  }
  return font_test::LoadedFont(writer.Bytes());
}

class TextSpriteTest : public font_test::FontFixture {
 protected:
  void SetUp() override {
    font_test::FontFixture::SetUp();
    platform::SetClockSource([this] { return now_; });
    counter_ = ref_ptr<VelaCounter>(new VelaCounter());
    GetInterfaceMng()->SetSingleton(vela_id::kCounter, counter_.get());
    maker_ = Maker();
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, maker_.get());
    body_font_ = FixedFont(false);
    ruby_font_ = FixedFont(true);
    ASSERT_EQ(VelaRegisterStyleString(maker_.get(), kBodySet, body_font_.get(), kBodyStyle), S_OK);
    ASSERT_EQ(VelaRegisterStyleString(maker_.get(), kRubySet, ruby_font_.get(), kRubyStyle), S_OK);
    root_ = ref_ptr<VelaRootJob>(new VelaRootJob());
  }
  void TearDown() override {
    root_->Shutdown();
    platform::SetClockSource(nullptr);
  }

  // A sprite in the tree with the test's font sets, width x height.
  ref_ptr<VelaTextSprite> Sprite(int32_t width = 200, int32_t height = 100) {
    ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
    VelaTextFonts spec;
    spec.body_font_set = kBodySet;
    spec.ruby_font_set = kRubySet;
    sprite->SetFonts(spec);
    sprite->SetBaseAttrib(sprite->GetAttrib());
    sprite->SetSize(width, height);
    root_->AddChild(sprite.get(), 0);
    return sprite;
  }

  // One frame with the clock at ms.
  void FrameAt(uint32_t ms) {
    now_ = ms;
    counter_->Advance();
    root_->Frame();
  }

  uint32_t now_ = 0;
  ref_ptr<VelaCounter> counter_;
  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> body_font_;
  ref_ptr<IGFont> ruby_font_;
  ref_ptr<VelaRootJob> root_;
};

}  // namespace text_test
