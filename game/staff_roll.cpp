#include "game/staff_roll.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/picture.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/sprite_base.h"
#include "presentation/text/text_sprite.h"

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kPriority = 60000;  // above the story and its windows
constexpr int32_t kFadeMs = 1000;
constexpr int32_t kFadeEasing = 4;

constexpr const char kCredits[] =
    "潮風と流れ星\n\n\n"
    "物語\nVela デモ制作室\n\n"
    "絵\nVela デモ制作室\n\n"
    "音楽・効果音\nVela デモ制作室\n\n"
    "声\neSpeak NG\n\n"
    "文字\nIPAフォント\n\n"
    "エンジン\nVela\n\n\n";

}  // namespace

int32_t VelaStaffRollMotion::TopAt(int32_t t_ms, int32_t height) {
  const int64_t risen = static_cast<int64_t>(std::max(t_ms, 0)) * kPixelsPerSecond / 1000;
  return static_cast<int32_t>(std::max<int64_t>(kScreenHeight - risen, -static_cast<int64_t>(height)));
}

int32_t VelaStaffRollMotion::DurationMs(int32_t height) {
  // Rounded up: at the end the last line has left for sure.
  const int64_t distance = static_cast<int64_t>(kScreenHeight) + height;
  return static_cast<int32_t>((distance * 1000 + kPixelsPerSecond - 1) / kPixelsPerSecond);
}

std::string VelaStaffRollText(bool seen) {
  return std::string(kCredits) + (seen ? "また来てくれて、ありがとう" : "遊んでくれて、ありがとう");
}

void VelaStaffRoll::Roll(int32_t height, VelaTimeCounter& clock, const std::function<void(int32_t)>& place) {
  const int32_t duration = VelaStaffRollMotion::DurationMs(height);
  for (;;) {
    const int32_t t = clock.Get();
    place(VelaStaffRollMotion::TopAt(t, height));
    if (t >= duration || host_.AnyPressed()) return;
    host_.Step();
  }
}

void VelaStaffRoll::Run(bool seen) {
  IGRootJob* root = host_.RootJob();
  ref_ptr<IGFillSprite> dark = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  ref_ptr<IGSpriteBg> credits = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!root || !dark || !credits) return;

  // The credits are drawn once into one picture, which then only moves.
  ref_ptr<VelaTextSprite> text(new VelaTextSprite());
  VelaTextFonts fonts;
  fonts.body_font_set = fonts.ruby_font_set = vela_id::kScreenTitleFontSet;
  text->SetFonts(fonts);
  text->SetAlignment(kAlignCenter);
  text->SetSize(kScreenWidth, 10);
  text->SetAutoSize(false, true);
  text->SetText("%s", VelaStaffRollText(seen).c_str());
  IGBg* picture = nullptr;
  if (Failed(text->RenderToBg(&picture)) || !picture) return;
  const int32_t height = picture->GetHeight();
  credits->SetBg(picture);
  picture->Release();

  dark->SetColor(4, 6, 20, 255);
  dark->SetSize(kScreenWidth, VelaStaffRollMotion::kScreenHeight);
  dark->AddChild(credits.get(), 1);
  credits->SetPos(0, VelaStaffRollMotion::kScreenHeight, 0);
  host_.KeepScreen();
  root->AddChild(dark.get(), kPriority);
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kFadeEasing));
  host_.FadeAndWait(fade.get(), kFadeMs);

  VelaTimeCounter clock;
  Roll(height, clock, [&credits](int32_t top) { credits->SetPos(0, top, 0); });
  host_.KeepScreen();
  dark->Remove();
}
