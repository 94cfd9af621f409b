/*
 * Builds and plays the staff roll. The credits come from the game's credits file, or its title
 * when there is none. They are rendered once into one picture as wide as the screen and moved up
 * over a dark full-screen backdrop. VelaStaffRollMotion turns elapsed milliseconds into the
 * picture's top and the roll's length. Roll drives the frames from a clock, and Run sets up the
 * sprites, fades in, calls Roll and keeps the last frame.
 */
#include "game/staff_roll.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/picture.h"
#include "framework/module_api/picture_sprite.h"
#include "platform/text_codec.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/sprite_base.h"
#include "presentation/text/text_sprite.h"
#include "storage/stream_mng.h"

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kPriority = 60000;  // above the story and its windows
constexpr int32_t kFadeMs = 1000;
constexpr int32_t kFadeEasing = 4;

// The credits file's text in the program's Shift-JIS; "" when it cannot be
// read. Line ends become plain line feeds.
std::string ReadCredits(const std::string& name) {
  // An empty name opens and reports nothing; a named file that will not open is reported before
  // the same empty result.
  ref_ptr<IGStream> stream = name.empty() ? nullptr : VelaOpenStream(name);
  if (!stream) {
    if (!name.empty()) ReportFileProblem(name.c_str(), VelaFileTrouble::kMissing, false, "VelaStaffRollText");
    return "";
  }
  std::string bytes(stream->GetSize(), '\0');
  // Cut to what Read returned, so a short read leaves no trailing zero bytes.
  bytes.resize(stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::string text;
  size_t bad = 0;
  // Text that converts exactly from UTF-8 is stored as Shift-JIS; anything else, such as a file
  // already in Shift-JIS, is kept byte for byte.
  if (!platform::Utf8ToCp932Exact(bytes, &text, &bad)) text = bytes;
  std::erase(text, '\r');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

int32_t VelaStaffRollMotion::TopAt(int32_t t_ms, int32_t height) {
  // A time below zero counts as zero, and 64-bit keeps long rolls from overflowing. At t = 2000,
  // risen is 2000 * 45 / 1000 = 90, so the top is 600 - 90 = 510.
  const int64_t risen = static_cast<int64_t>(std::max(t_ms, 0)) * kPixelsPerSecond / 1000;
  // The top never goes above -height, so once the last line has left, the picture stays just off
  // the top.
  return static_cast<int32_t>(std::max<int64_t>(kScreenHeight - risen, -static_cast<int64_t>(height)));
}

int32_t VelaStaffRollMotion::DurationMs(int32_t height) {
  // Rounded up: at the end the last line has left for sure.
  const int64_t distance = static_cast<int64_t>(kScreenHeight) + height;
  // Height 301 gives 901000 / 45 = 20022.2, rounded up to 20023 ms; TopAt(20023, 301) is 600 - 901
  // = -301.
  return static_cast<int32_t>((distance * 1000 + kPixelsPerSecond - 1) / kPixelsPerSecond);
}

std::string VelaStaffRollText(const VelaGameIdentity& identity, bool seen) {
  std::string credits = ReadCredits(identity.credits_file);
  // With no credits the title is the only line; three line feeds then set it apart from the
  // thanks.
  if (credits.empty()) credits = identity.title;
  return credits + "\n\n\n" + (seen ? identity.thanks_again : identity.thanks);
}

void VelaStaffRoll::Roll(int32_t height, VelaTimeCounter& clock, const std::function<void(int32_t)>& place) {
  const int32_t duration = VelaStaffRollMotion::DurationMs(height);
  for (;;) {
    const int32_t t = clock.Get();
    // Placed before the checks, so the last frame shows the position for the time that ended the
    // roll, by running out or by a press.
    place(VelaStaffRollMotion::TopAt(t, height));
    if (t >= duration || host_.AnyPressed()) return;
    host_.Step();
  }
}

void VelaStaffRoll::Run(const std::string& credits_text) {
  IGRootJob* root = host_.RootJob();
  ref_ptr<IGFillSprite> dark = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  ref_ptr<IGSpriteBg> credits = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  // Without the root job or either sprite nothing is shown.
  if (!root || !dark || !credits) return;

  // The credits are drawn once into one picture, which then only moves.
  ref_ptr<VelaTextSprite> text(new VelaTextSprite());
  VelaTextFonts fonts;
  fonts.body_font_set = fonts.ruby_font_set = vela_id::kScreenTitleFontSet;
  text->SetFonts(fonts);
  text->SetAlignment(kAlignCenter);
  text->SetSize(kScreenWidth, 10);
  text->SetAutoSize(false, true);
  text->SetText("%s", credits_text.c_str());
  IGBg* picture = nullptr;
  if (Failed(text->RenderToBg(&picture)) || !picture) return;
  const int32_t height = picture->GetHeight();
  credits->SetBg(picture);
  // The reference handed back through RenderToBg is released once the sprite has the picture.
  picture->Release();

  dark->SetColor(4, 6, 20, 255);
  dark->SetSize(kScreenWidth, VelaStaffRollMotion::kScreenHeight);
  dark->AddChild(credits.get(), 1);
  // Starts at y = 600, just below the screen, where TopAt puts it at time zero.
  credits->SetPos(0, VelaStaffRollMotion::kScreenHeight, 0);
  // Kept before the backdrop is added, so the fade runs from the story's last frame.
  host_.KeepScreen();
  root->AddChild(dark.get(), kPriority);
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kFadeEasing));
  host_.FadeAndWait(fade.get(), kFadeMs);

  // Made after the fade, so the credits start rising only once the backdrop is fully shown.
  VelaTimeCounter clock;
  Roll(height, clock, [&credits](int32_t top) { credits->SetPos(0, top, 0); });
  // Kept before the backdrop is removed, so the next fade starts from the roll.
  host_.KeepScreen();
  dark->Remove();
}
