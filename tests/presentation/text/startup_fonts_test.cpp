// The start-up table of fonts and font sets, from a game folder made by the
// test: font files baked from the installed IPA font with the font baker,
// and pictographs written as PGX pictures.
#include "presentation/text/startup_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/output.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"
#include "presentation/bg_mng.h"
#include "presentation/text/style_string.h"
#include "presentation/text/text_sprite.h"
#include "storage/pgx_format.h"
#include "storage/stream_mng.h"
#include "support/picture_support.h"
#include "support/temp_folder.h"
#include "tools/font_baker/font_baker.h"

namespace {

// The style shared by the screen sets and the name set, compared after parsing in the first test.
constexpr char kScreenStyle[] = "<font color=F2F8F9FF><edge size=1 color=1D3663FF>";

// A white square picture of width x height as a PGX file.
void WritePictograph(const std::string& path, uint32_t width, uint32_t height) {
  // Every pixel is opaque white, so a glyph made from the picture has full coverage, which the
  // pictograph test checks.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFF);
  std::vector<uint8_t> file;
  // Rows are width * 4 bytes apart, four bytes a pixel; a failing ASSERT here ends only this
  // helper, not the test that called it.
  ASSERT_TRUE(VelaPgxEncode(pixels.data(), width, height, width * 4, kPixelAlpha, nullptr, kPgxStored, &file));
  vela_test::WriteFile(path, file);
}

class StartupFontsTest : public vela_test::PictureTest {
 protected:
  StartupFontsTest() : vela_test::PictureTest("graph_sse.so") {
    // The stream names pic and parts are mapped onto folders in the temp folder, so the loader
    // reads pic/font/... and parts/gaiji/... from the test's own files.
    std::filesystem::create_directories(folder_.File("pic/font"));
    std::filesystem::create_directories(folder_.File("pic/parts/gaiji"));
    VelaGetStreamMng()->SetFolder("pic", folder_.File("pic"));
    VelaGetStreamMng()->SetFolder("parts", folder_.File("pic/parts/"));
    // A fresh picture manager becomes the kBgMng singleton for this test.
    GetInterfaceMng()->SetSingleton(vela_id::kBgMng, VelaCreate<IGBgMng>(vela_id::kBgMngClass).get());
    // What the application registers before: the default 16-pixel set.
    default_font_ = VelaCreate<IGFont>(vela_id::kFontClass);
    // The default font sits in kFontSlot16 before loading, and the pictograph test expects a heart
    // on it too.
    EXPECT_EQ(default_font_->Create(16, "ＭＳ Ｐゴシック", 4), S_OK);
    maker_->RegisterFontSet(vela_id::kFontSlot16, default_font_.get(), {});
  }

  // The game's files: both fonts baked for two characters, every pictograph.
  void WriteGameFiles() {
    platform::FontFileRef gothic;
    // The font baker needs a real font file: the installed face is looked up by its UTF-8 name and
    // the test fails if there is none.
    ASSERT_TRUE(platform::FindFontForFace(platform::Cp932ToUtf8("ＭＳ ゴシック"), &gothic));
    std::set<uint16_t> codes;
    // Only the characters of あい are baked; the glyph for あ is checked later in the text font.
    AddTextCharacters("あい", &codes);
    // name.ft is baked at 20 and text.ft at 24, the cell heights the first test expects of
    // fonts.name and fonts.text.
    for (auto [name, size] : {std::pair{"name.ft", 20}, std::pair{"text.ft", 24}}) {
      FontBakeOptions options{gothic.path, gothic.index, size, 4};
      FontBakeReport report;
      std::string error;
      ASSERT_TRUE(BakeFontFile(options, codes, folder_.File(std::string("pic/font/") + name), &report, &error))
          << error;
    }
    // Hearts of 12, 16 and 24 pixels and a 10-pixel dot, square pictures matching the fonts the
    // pictograph test finds them on.
    for (auto [name, size] :
         {std::pair{"heart12", 12u}, std::pair{"heart16", 16u}, std::pair{"heart24", 24u}, std::pair{"dot", 10u}})
      WritePictograph(folder_.File("pic/parts/gaiji/" + std::string(name) + ".pgx"), size, size);
    // The face marks told apart by their widths: 30, 31, ...
    const char* marks[] = {"odoroki", "ikari", "ase", "naki", "tere", "warai", "utsumuki", "dash"};
    // Mark i is 30 + i wide and 24 high, so a glyph's advance tells which file it came from: ase,
    // the third, is 32 wide.
    for (uint32_t i = 0; i < 8; ++i)
      WritePictograph(folder_.File("pic/parts/gaiji/" + std::string(marks[i]) + ".pgx"), 30 + i, 24);
  }

  // The font and style a set was registered with; null font when it was not.
  std::pair<IGFont*, VelaFontStyle> SetOf(const VelaGUID& id) {
    IGFont* font = nullptr;
    VelaFontStyle style;
    // A set never registered makes GetFontSet fail; the pair then holds a null font and a
    // default-made style.
    if (Failed(maker_->GetFontSet(id, &font, &style))) return {nullptr, style};
    // Releasing at once lets callers compare raw pointers without holding a reference.
    font->Release();  // the maker keeps it alive
    return {font, style};
  }

  // A parse failure is reported with the text, but the style is still returned for the comparison.
  static VelaFontStyle Style(const char* text) {
    VelaFontStyle style;
    EXPECT_EQ(VelaParseStyleString(text, &style), S_OK) << text;
    return style;
  }

  vela_test::TempFolder folder_;
  // Each test makes its own font maker; only the last test puts it in a singleton, for drawing.
  ref_ptr<IGFontMaker> maker_ = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
  ref_ptr<IGFont> default_font_;
};

TEST_F(StartupFontsTest, MakesTheFontsAndRegistersEverySet) {
  WriteGameFiles();
  VelaStartupFonts fonts;
  ASSERT_EQ(VelaLoadStartupFonts(maker_.get(), &fonts), S_OK);
  // messages.front() is read only in the failure text, that is only when the list is not empty.
  EXPECT_TRUE(messages.empty()) << messages.front();

  struct Font {
    IGFont* font;
    bool system;
    int32_t size;
  };
  // The four system fonts have cell heights 10 to 18; name and text come from the baked files, so
  // they are not system fonts and have heights 20 and 24.
  for (const Font& f : {Font{fonts.system10.get(), true, 10}, Font{fonts.system12.get(), true, 12},
                        Font{fonts.system16.get(), true, 16}, Font{fonts.system18.get(), true, 18},
                        Font{fonts.name.get(), false, 20}, Font{fonts.text.get(), false, 24}}) {
    ASSERT_TRUE(f.font);
    EXPECT_EQ(f.font->IsSystemFont(), f.system) << f.size;
    EXPECT_EQ(f.font->GetCellSize().height, f.size);
  }

  // For each speaker row the message, name and ruby sets share one parsed style; message and name
  // use the text font and ruby the 10-pixel system font.
  for (int row = 0; row < kVelaSpeakerRows; ++row) {
    const VelaFontStyle style = Style(kVelaSpeakerStyles[row]);
    EXPECT_EQ(SetOf(vela_id::kSpeakerMessageFontSets[row]), std::pair(fonts.text.get(), style)) << row;
    EXPECT_EQ(SetOf(vela_id::kSpeakerNameFontSets[row]), std::pair(fonts.text.get(), style)) << row;
    EXPECT_EQ(SetOf(vela_id::kSpeakerRubyFontSets[row]), std::pair(fonts.system10.get(), style)) << row;
  }
  // Row 9's style must carry the gradient fill flag.
  EXPECT_EQ(Style(kVelaSpeakerStyles[9]).flags & kStyleFillGradient, kStyleFillGradient);

  struct Set {
    VelaGUID id;
    IGFont* font;
    const char* style;
  };
  const Set sets[] = {
      {vela_id::kMenuFontSet, fonts.system18.get(), "<font color=000000FF><edge size=2 color=FFFFFFFF>"},
      {vela_id::kScreenSmallFontSet, fonts.system10.get(), kScreenStyle},
      {vela_id::kScreen12FontSet, fonts.system12.get(), kScreenStyle},
      {vela_id::kScreenFontSet, fonts.text.get(), kScreenStyle},
      {vela_id::kScreenTitleFontSet, fonts.text.get(), kScreenStyle},
      {vela_id::kGradientFontSet, fonts.text.get(),
       "<font color=FFFFFFFF color2=A5AAC5FF><edge size=1 color=969BB77F><shadow dx=1 dy=1 color=62769B7F>"},
      {vela_id::kNameFontSet, fonts.name.get(), kScreenStyle},
  };
  // Pair equality compares both the font pointer and the parsed style.
  for (const Set& set : sets) EXPECT_EQ(SetOf(set.id), std::pair(set.font, Style(set.style))) << set.style;
}

TEST_F(StartupFontsTest, PutsEachPictographOnItsFonts) {
  WriteGameFiles();
  VelaStartupFonts fonts;
  ASSERT_EQ(VelaLoadStartupFonts(maker_.get(), &fonts), S_OK);
  struct Pictograph {
    IGFont* font;
    uint16_t code;
    int16_t width;
  };
  // Code 0x81A5 is on four fonts at 12, 16, 16 and 24 wide, the default font among them; 0x819C is
  // on the 10-pixel system font.
  std::vector<Pictograph> expected = {
      {fonts.system12.get(), 0x81A5, 12}, {fonts.system16.get(), 0x81A5, 16}, {default_font_.get(), 0x81A5, 16},
      {fonts.text.get(), 0x81A5, 24},     {fonts.system10.get(), 0x819C, 10},
  };
  // The marks take codes 0x9880 to 0x9887 in order, so code 0x9880 + i has advance 30 + i.
  for (uint16_t i = 0; i < 8; ++i)
    expected.push_back({fonts.text.get(), static_cast<uint16_t>(0x9880 + i), static_cast<int16_t>(30 + i)});
  for (const Pictograph& p : expected) {
    VelaGlyphCoverage coverage;
    VelaGlyphMetrics metrics;
    ASSERT_EQ(p.font->GetGlyphMask(p.code, &coverage, &metrics), S_OK) << std::hex << p.code;
    EXPECT_EQ(metrics.advance, p.width) << std::hex << p.code;
    EXPECT_EQ(coverage.values[0], 255) << std::hex << p.code;  // the picture's alpha
  }
  // The file's own glyphs are still there.
  VelaGlyphMetrics metrics;
  // Coverage may be null when only metrics are wanted; the baked あ keeps the file's 24-pixel cell.
  EXPECT_EQ(fonts.text->GetGlyphMask(0x82A0, nullptr, &metrics), S_OK);  // あ
  EXPECT_EQ(metrics.cell_height, 24);
}

TEST_F(StartupFontsTest, MissingFilesAreReportedAndEverySetIsStillRegistered) {
  VelaStartupFonts fonts;
  // WriteGameFiles is not called, so every font file and pictograph is missing, yet loading still
  // returns S_OK.
  ASSERT_EQ(VelaLoadStartupFonts(maker_.get(), &fonts), S_OK);
  // Exact texts are counted, so each missing file must be reported exactly once.
  auto shown = [this](const std::string& text) { return std::count(messages.begin(), messages.end(), text); };
  EXPECT_EQ(shown("VelaLoadStartupFonts フォントファイルを読み込めません (pic/font/text.ft)"), 1);
  EXPECT_EQ(shown("VelaLoadStartupFonts フォントファイルを読み込めません (pic/font/name.ft)"), 1);
  // heart24 is checked as one of the missing pictographs; its text comes from
  // VelaProblemDesk::PlayerText with kMissing.
  EXPECT_EQ(shown(VelaProblemDesk::PlayerText("parts/gaiji/heart24.pgx", VelaFileTrouble::kMissing)), 1);
  for (int row = 0; row < kVelaSpeakerRows; ++row) EXPECT_TRUE(SetOf(vela_id::kSpeakerMessageFontSets[row]).first);
  EXPECT_TRUE(SetOf(vela_id::kNameFontSet).first);
  // A null maker and output make the call fail with E_FAIL.
  EXPECT_EQ(VelaLoadStartupFonts(nullptr, nullptr), E_FAIL);
}

// Without the font files (missing, or damaged) the sets draw with system
// fonts of the files' sizes: a message is drawn, and each file is reported
// once, however many characters are shown.
TEST_F(StartupFontsTest, WithoutTheFontFilesTextIsDrawnWithSystemFontsAndReportedOnce) {
  // name.ft holds a short text that is no whole font file while text.ft is absent, so both fonts
  // fall back.
  std::ofstream(folder_.File("pic/font/name.ft")) << "GFNT but nothing after";
  VelaStartupFonts fonts;
  ASSERT_EQ(VelaLoadStartupFonts(maker_.get(), &fonts), S_OK);
  // The fallback fonts are system fonts of height 24 for text and 22 for name.
  for (auto [font, size] : {std::pair{fonts.text.get(), 24}, std::pair{fonts.name.get(), 22}}) {
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->IsSystemFont());
    EXPECT_EQ(font->GetCellSize().height, size);
  }
  // The reports from loading are cleared, so the last check counts only what drawing adds.
  messages.clear();

  // The maker is made the kFontMaker1 singleton only for drawing and removed again below.
  GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, maker_.get());
  for (const VelaGUID& set : {vela_id::kSpeakerMessageFontSets[0], vela_id::kNameFontSet}) {
    ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
    VelaTextFonts text_fonts;
    text_fonts.body_font_set = set;
    text_fonts.ruby_font_set = vela_id::kSpeakerRubyFontSets[0];
    sprite->SetFonts(text_fonts);
    sprite->SetSize(400, 60);
    sprite->SetText("%s", "あいうえおかきくけこ、漢字も。");
    IGBg* raw = nullptr;
    ASSERT_EQ(sprite->RenderToBg(&raw), S_OK);
    ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(raw);
    int64_t drawn = 0;
    // Counts the pixels whose alpha is not zero.
    for (int32_t i = 0; i < picture->GetWidth() * picture->GetHeight(); ++i)
      drawn += picture->GetPixels()[i] >> 24 != 0;
    EXPECT_GT(drawn, 1000);  // fifteen characters' worth of ink, not a blank
  }
  GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, nullptr);
  // Drawing fifteen characters with both sets adds no report, since each file was reported only
  // while loading.
  EXPECT_TRUE(messages.empty()) << messages.size() << " reports, the first: " << messages.front();
}

}  // namespace
