/*
 * Makes the fonts every screen uses, puts the pictograph pictures on them, and registers the font
 * sets with the maker. The order is fixed: fonts first, pictographs second, registration last. The
 * file lists at the end name what VelaLoadStartupFonts reads, so they must follow the paths used
 * here.
 */
#include "presentation/text/startup_fonts.h"

#include <iterator>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "presentation/bg_mng.h"
#include "presentation/text/style_string.h"

// Each row styles three sets of that row: the message and name sets with the message font, and the
// ruby set with the 10-pixel font.
const char* const kVelaSpeakerStyles[kVelaSpeakerRows] = {
    "<font color=F2F8F9FF><edge size=2 color=1D3663FF>",
    "<font color=FFF7AFFF><edge size=2 color=8E3707FF>",
    "<font color=C6D6FEFF><edge size=2 color=381EDAFF>",
    "<font color=FFCEDCFF><edge size=2 color=950423FF>",
    "<font color=E0F5FFFF><edge size=2 color=0C4183FF>",
    "<font color=FFE0D5FF><edge size=2 color=A93D02FF>",
    "<font color=F3FBF5FF><edge size=2 color=194313FF>",
    "<font color=FFEBFDFF><edge size=2 color=280F27FF>",
    "<font color=DBDAF4FF><edge size=2 color=272D3EFF>",
    "<font color=FDFF32FF color2=FF83B5FF><edge size=2 color=49120BFF>",
};

namespace {

constexpr char kSystemFace[] = "ＭＳ ゴシック";
constexpr int32_t kQuality = 4;
// In place of a font file that cannot be read: the face and the sizes of the
// files the games ship (the message font 24 pixels, the name font 22).
constexpr char kFallbackFace[] = "ＭＳ Ｐ明朝";
constexpr int32_t kTextFallbackSize = 24;
constexpr int32_t kNameFallbackSize = 22;

constexpr uint16_t kHeartCode = 0x81A5;  // ▼
constexpr uint16_t kDotCode = 0x819C;    // ●
// The face marks of the message font, from 0x9880 on (codes Shift-JIS
// leaves unassigned).
constexpr uint16_t kFaceMarkFirst = 0x9880;
constexpr const char kHeart12[] = "parts/gaiji/heart12.pgx";
constexpr const char kHeart16[] = "parts/gaiji/heart16.pgx";
constexpr const char kHeart24[] = "parts/gaiji/heart24.pgx";
constexpr const char kDot[] = "parts/gaiji/dot.pgx";
constexpr const char* kFaceMarks[] = {
    "parts/gaiji/odoroki.pgx", "parts/gaiji/ikari.pgx", "parts/gaiji/ase.pgx",      "parts/gaiji/naki.pgx",
    "parts/gaiji/tere.pgx",    "parts/gaiji/warai.pgx", "parts/gaiji/utsumuki.pgx", "parts/gaiji/dash.pgx",
};

constexpr char kMenuStyle[] = "<font color=000000FF><edge size=2 color=FFFFFFFF>";
constexpr char kScreenStyle[] = "<font color=F2F8F9FF><edge size=1 color=1D3663FF>";
constexpr char kGradientStyle[] =
    "<font color=FFFFFFFF color2=A5AAC5FF><edge size=1 color=969BB77F><shadow dx=1 dy=1 color=62769B7F>";

ref_ptr<IGFont> SystemFont(int32_t size) {
  // A failed Create is reported, but the font is returned all the same; null comes back only when
  // no font object can be made.
  ref_ptr<IGFont> font = VelaCreate<IGFont>(vela_id::kFontClass);
  if (font && Failed(font->Create(size, kSystemFace, kQuality)))
    ShowSystemError("システムフォントを作成できません(%s %dpx)", kSystemFace, size);
  return font;
}

// A font file that cannot be read (missing, damaged) is reported once, and
// its sets draw with a system font of the file's size instead: an empty
// font would give blank text and a report for every character.
ref_ptr<IGFont> FontFile(const char* path, int32_t fallback_size) {
  ref_ptr<IGFont> font = VelaCreate<IGFont>(vela_id::kFontClass);
  // Without an object there is nothing to load into, so null is returned as it is.
  if (!font || Succeeded(font->LoadFile(path))) return font;
  ShowSystemError("VelaLoadStartupFonts フォントファイルを読み込めません (%s)", path);
  ref_ptr<IGFont> fallback = VelaCreate<IGFont>(vela_id::kFontClass);
  // When the fallback cannot be made either, the font that failed to load is returned.
  if (fallback && Succeeded(fallback->Create(fallback_size, kFallbackFace, kQuality))) return fallback;
  return font;
}

// A picture that the picture manager cannot load is reported by it.
void PutPictograph(IGFont* font, uint16_t code, const char* name) {
  ref_ptr<IGBgMng> pictures = VelaGetBgMng();
  if (!font || !pictures) return;
  IGBg* picture = nullptr;
  // LoadFile hands back a reference; it is released once the font has been given the picture.
  if (Failed(pictures->LoadFile(name, &picture, 0))) return;
  font->SetGaiji(code, picture, nullptr);
  picture->Release();
}

void PutPictographs(IGFontMaker* maker, const VelaStartupFonts& fonts) {
  PutPictograph(fonts.system12.get(), kHeartCode, kHeart12);
  PutPictograph(fonts.system16.get(), kHeartCode, kHeart16);
  IGFont* default_font = nullptr;
  // The default 16-pixel set is the application's; when it is not there, that font gets no
  // pictograph.
  if (Succeeded(maker->GetFontSet(vela_id::kFontSlot16, &default_font, nullptr))) {
    ref_ptr<IGFont> held = ref_ptr<IGFont>::Adopt(default_font);
    PutPictograph(default_font, kHeartCode, kHeart16);
  }
  PutPictograph(fonts.text.get(), kHeartCode, kHeart24);
  PutPictograph(fonts.system10.get(), kDotCode, kDot);
  // The index follows kFaceMarks, so the list's order decides which code each mark gets: entry 0
  // is 0x9880, entry 7 is 0x9887.
  for (uint16_t i = 0; i < std::size(kFaceMarks); ++i)
    PutPictograph(fonts.text.get(), static_cast<uint16_t>(kFaceMarkFirst + i), kFaceMarks[i]);
}

void RegisterFontSets(IGFontMaker* maker, const VelaStartupFonts& fonts) {
  // Ten rows of three sets make thirty registrations.
  for (int row = 0; row < kVelaSpeakerRows; ++row) {
    VelaRegisterStyleString(maker, vela_id::kSpeakerMessageFontSets[row], fonts.text.get(), kVelaSpeakerStyles[row]);
    VelaRegisterStyleString(maker, vela_id::kSpeakerNameFontSets[row], fonts.text.get(), kVelaSpeakerStyles[row]);
    VelaRegisterStyleString(maker, vela_id::kSpeakerRubyFontSets[row], fonts.system10.get(), kVelaSpeakerStyles[row]);
  }
  // The seven screen sets: the menu uses the 18-pixel font, the small screen set the 10-pixel, one
  // the 12-pixel, one the name font, and three the message font.
  VelaRegisterStyleString(maker, vela_id::kMenuFontSet, fonts.system18.get(), kMenuStyle);
  VelaRegisterStyleString(maker, vela_id::kScreenSmallFontSet, fonts.system10.get(), kScreenStyle);
  VelaRegisterStyleString(maker, vela_id::kScreen12FontSet, fonts.system12.get(), kScreenStyle);
  VelaRegisterStyleString(maker, vela_id::kScreenFontSet, fonts.text.get(), kScreenStyle);
  VelaRegisterStyleString(maker, vela_id::kScreenTitleFontSet, fonts.text.get(), kScreenStyle);
  VelaRegisterStyleString(maker, vela_id::kGradientFontSet, fonts.text.get(), kGradientStyle);
  VelaRegisterStyleString(maker, vela_id::kNameFontSet, fonts.name.get(), kScreenStyle);
}

}  // namespace

VelaResult VelaLoadStartupFonts(IGFontMaker* maker, VelaStartupFonts* fonts) {
  // Without a maker, nothing is made or registered.
  if (!maker) return E_FAIL;
  VelaStartupFonts made;
  made.system10 = SystemFont(10);
  made.system12 = SystemFont(12);
  made.system16 = SystemFont(16);
  made.system18 = SystemFont(18);
  made.name = FontFile("pic/font/name.ft", kNameFallbackSize);
  made.text = FontFile("pic/font/text.ft", kTextFallbackSize);
  // After the files: loading a file clears a font's pictographs.
  PutPictographs(maker, made);
  // Registration comes after the pictographs, so every set sees fonts that are already complete.
  RegisterFontSets(maker, made);
  // fonts may be null, and then the caller gets nothing back.
  if (fonts) *fonts = std::move(made);
  return S_OK;
}

std::vector<std::string> VelaStartupFontFiles() { return {"pic/font/text.ft", "pic/font/name.ft"}; }

std::vector<std::string> VelaStartupPictographFiles() {
  // The four heart and dot pictures come first, then the eight face marks in code order.
  std::vector<std::string> files{kHeart12, kHeart16, kHeart24, kDot};
  files.insert(files.end(), std::begin(kFaceMarks), std::end(kFaceMarks));
  return files;
}
