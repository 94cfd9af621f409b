// vela-text-scene: a message in the game's window as the story shows one: a
// speaker's name and a paragraph of Japanese text with ruby, a colour tag
// and pictographs, in a speaker row's edge style, revealed character by
// character with a fade; then the wait cursor. The fonts, pictographs and
// font sets come from the start-up table, as in the game.
#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/picture_sprite.h"
#include "game/program_classes.h"
#include "platform/text_codec.h"
#include "presentation/sprite_base.h"
#include "presentation/text/startup_fonts.h"
#include "presentation/text/text_sprite.h"
#include "storage/stream_mng.h"
#include "tools/text_scene/scene_data.h"

namespace {

// Printed for -h or --help, after which main exits with 0 and no window is made.
constexpr const char kUsage[] =
    "usage: vela-text-scene [options]\n"
    "Shows a message in the game's window: a speaker's name, then a paragraph\n"
    "with ruby, a colour tag and pictographs revealed character by character,\n"
    "then the wait cursor. Return or a click shows the rest at once, or starts\n"
    "the message again once it is shown.\n"
    "\n"
    "  --data FOLDER  a game folder with pic/font/text.ft, pic/font/name.ft and\n"
    "                 pic/parts/gaiji/*.pgx; without it they are made in a\n"
    "                 temporary folder (the fonts from the installed mincho)\n"
    "  --row N        the speaker row of the font sets, 0 to 9 (default 3)\n"
    "  --speed MS     reveal speed, milliseconds per 20 pixels (default 50)\n"
    "  --fade MS      fade-in of one character (default 250)\n"
    "  --frames N     end after N frames\n"
    "  -h, --help     show this text\n";

// The speaker's name and the message, in the program's code page (the
// literals compile to Shift-JIS). 0x9884 is the blushing face mark.
constexpr const char kName[] = "<七海=ななみ>";
// MakeSceneData is given this text together with the name and the label, so the fonts it bakes
// hold every character that is shown.
constexpr const char kMessage[] =
    "夕暮れの<坂道=さかみち>を上りきると、<七海=ななみ>は振り返って笑った。\n"
    "「<#FFD860>明日の<花火大会=はなびたいかい><#F2F8F9>、一緒に行こうよ▼」\n"
    "<浴衣=ゆかた>で来るからね、と<囁=ささや>く声に、僕は黙ってうなずいた"
    "\x98\x84";
// Drawn once in the gradient font set at the top left; its characters also go into the baked
// fonts.
constexpr const char kLabel[] = "テキスト表示の例";

// Defaults match the usage text; frames at -1 puts no limit on the frame loop in Main.
struct Settings {
  std::string data;
  int row = 3;
  int speed = 50;
  int fade = 250;
  long frames = -1;
};

// Fills a new opaque picture from shade, row by row, pixel (x, y) at index y * width + x; null
// when the picture class cannot be made or Create fails.
ref_ptr<IGBg> Paint(int32_t width, int32_t height, uint32_t (*shade)(int32_t x, int32_t y)) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(width, height, kPixelOpaque))) return nullptr;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) picture->GetPixels()[static_cast<size_t>(y) * width + x] = shade(x, y);
  return picture;
}

// A dusk sky over a dark hill.
uint32_t Dusk(int32_t x, int32_t y) {
  // The hill's upper edge: 430 at x = 0 and x = 800, rising to 370 at x = 400, where the sine is
  // 1.
  const double hill = 430 - 60 * std::sin(x / 800.0 * 3.1416);
  if (y > hill) return 0xFF1C1A2Cu;
  // t goes from 0 at the top to 1 at the hill's edge, blending each channel from its first value
  // to its second; at x = 0, y = 215, t is 0.5 and red is 0x2A + (0xF0 - 0x2A) * 0.5 = 141.
  const double t = y / hill;
  const auto mix = [t](int a, int b) { return static_cast<uint32_t>(a + (b - a) * t); };
  return 0xFF000000u | mix(0x2A, 0xF0) << 16 | mix(0x2E, 0x90) << 8 | mix(0x6A, 0x70);
}

// Call order: Main runs BuildScene once, then ShowMessage, then Frame before each Step; Frame
// calls ShowMessage again when a finished message is clicked.
class TextSceneApp final : public VelaApp {
 public:
  explicit TextSceneApp(Settings settings) : settings_(std::move(settings)) {}
  void Main() override;

 private:
  bool BuildScene();
  ref_ptr<VelaTextSprite> AddText(int32_t x, int32_t y, int32_t width, int32_t height, int32_t priority);
  void ShowMessage();
  void Frame(int32_t ms);

  Settings settings_;
  VelaStartupFonts fonts_;
  ref_ptr<IGSprite> scene_;
  ref_ptr<IGSpriteBg> background_;
  ref_ptr<IGFillSprite> window_;
  ref_ptr<IGSpriteBg> label_;
  ref_ptr<VelaTextSprite> name_;
  ref_ptr<VelaTextSprite> message_;
  ref_ptr<IGSpriteBg> cursor_;
};

// Hangs a new text sprite of the given place and size under scene_ at the given priority; the
// caller keeps the reference for later SetFonts and SetText calls.
ref_ptr<VelaTextSprite> TextSceneApp::AddText(int32_t x, int32_t y, int32_t width, int32_t height, int32_t priority) {
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
  sprite->SetPos(x, y, 0);
  sprite->SetSize(width, height);
  scene_->AddChild(sprite.get(), priority);
  return sprite;
}

// The start-up fonts load first, since the text sprites and the cursor glyph need fonts_ and the
// font maker; false at the first failure, which Main reports before returning without a frame.
bool TextSceneApp::BuildScene() {
  IGRootJob* root = RootJob();
  ref_ptr<IGFontMaker> maker = VelaGetSingleton<IGFontMaker>(vela_id::kFontMaker1);
  if (!root || !maker || Failed(VelaLoadStartupFonts(maker.get(), &fonts_))) return false;
  scene_ = ref_ptr<IGSprite>(new VelaSprite());
  root->AddChild(scene_.get(), 0);

  background_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  window_ = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  cursor_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!background_ || !window_ || !cursor_) return false;
  background_->SetBg(Paint(800, 600, Dusk).get());
  scene_->AddChild(background_.get(), 0);
  window_->SetColor(12, 16, 40, 190);
  window_->SetPos(30, 400, 0);
  window_->SetSize(740, 185);
  scene_->AddChild(window_.get(), 10);

  // A picture of text: RenderToBg in the gradient set with its shadow.
  ref_ptr<VelaTextSprite> label(new VelaTextSprite());
  // Body and ruby both use the gradient set; the other fields stay at their defaults.
  VelaTextFonts fonts;
  fonts.body_font_set = fonts.ruby_font_set = vela_id::kGradientFontSet;
  label->SetFonts(fonts);
  label->SetSize(10, 10);
  label->SetAutoSize(true, true);
  label->SetMargins(2, 2, 2, 2);
  label->SetText("%s", kLabel);
  // label_picture comes back with a reference held here, which Release gives up once label_ has
  // been given the picture.
  IGBg* label_picture = nullptr;
  if (Failed(label->RenderToBg(&label_picture))) return false;
  label_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  label_->SetBg(label_picture);
  label_picture->Release();
  label_->SetPos(40, 30, 0);
  scene_->AddChild(label_.get(), 10);

  // The name row sits at the top of the window (y 408), the message 30 pixels below; both at
  // priority 20, over the window's 10.
  name_ = AddText(50, 408, 400, 32, 20);
  message_ = AddText(60, 438, 680, 140, 20);
  // The wait cursor: the small heart of the 16-pixel font, as its glyph.
  IGBg* heart = nullptr;
  // settings_.row was checked in Parse against kVelaSpeakerRows, so it indexes
  // kSpeakerRubyFontSets within range.
  if (Failed(maker->GetFont(0x81A5, vela_id::kSpeakerRubyFontSets[settings_.row], &heart, nullptr, nullptr)))
    return false;
  cursor_->SetBg(heart);
  heart->Release();
  // Hidden until Frame finds the reveal done.
  cursor_->SetVisible(false);
  message_->AddChild(cursor_.get(), 100);
  return true;
}

// As the text window sets its two text sprites (names at once; messages at
// the given speed and fade, margins 0, 10, 0, 0, line gap 9).
void TextSceneApp::ShowMessage() {
  // One row number picks the name, message and ruby font sets, so --row switches the whole speaker
  // style at once.
  const int row = settings_.row;
  // Both sprites are cleared and given fonts before their text, the same on the first call and on
  // each restart from Frame.
  name_->Clear();
  VelaTextFonts name_spec;
  name_spec.line_gap = 10;
  name_spec.body_font_set = vela_id::kSpeakerNameFontSets[row];
  name_spec.ruby_font_set = vela_id::kFontSlot10;
  name_->SetFonts(name_spec);
  name_->SetText("%s", kName);

  message_->Clear();
  message_->SetMargins(0, 10, 0, 0);
  VelaTextFonts fonts;
  fonts.line_gap = 9;
  fonts.body_font_set = vela_id::kSpeakerMessageFontSets[row];
  fonts.ruby_font_set = vela_id::kSpeakerRubyFontSets[row];
  message_->SetFonts(fonts);
  // Speed and fade go in as parsed; atoi makes a non-number 0.
  message_->SetSpeed(settings_.speed);
  message_->SetFade(settings_.fade);
  message_->SetText("%s", kMessage);
  // On a restart the cursor hides again until the new reveal is done.
  cursor_->SetVisible(false);
}

// A click or a key: the rest at once, or, once shown, the message again.
void TextSceneApp::Frame(int32_t ms) {
  IGRootJob* root = RootJob();
  IGMouse* raw_mouse = nullptr;
  IGInput* raw_input = nullptr;
  // Each pointer comes with a reference that Adopt takes over, so it is released when mouse or
  // input goes out of scope; either may be null, which the test below allows for.
  root->GetInput(&raw_mouse, &raw_input);  // with a reference for us
  ref_ptr<IGMouse> mouse = ref_ptr<IGMouse>::Adopt(raw_mouse);
  ref_ptr<IGInput> input = ref_ptr<IGInput>::Adopt(raw_input);
  // Only the frame a button goes down or the decide key triggers counts, so holding it does not
  // restart the message every frame.
  const bool pressed = (mouse && (mouse->GetButton(0) & kButtonWentDown)) || (input && input->IsTriggered(kCodeDecide));
  if (pressed) {
    // Tested before FinishReveal, so one press either completes the text or restarts it, never
    // both.
    if (message_->IsRevealDone())
      ShowMessage();
    else
      message_->FinishReveal();
  }
  if (message_->IsRevealDone()) {
    // The cursor follows where the text ends, 2 pixels right and 6 down of it.
    const VelaPoint at = message_->GetCursorPos();
    cursor_->SetPos(at.x + 2, at.y + 6, 0);
    // Blinks on the clock's milliseconds: shown for 400 ms, hidden for the next 400; at ms = 1000,
    // 1000 / 400 = 2 is even, so it shows.
    cursor_->SetVisible(ms / 400 % 2 == 0);
  }
}

void TextSceneApp::Main() {
  if (!BuildScene()) {
    std::fprintf(stderr, "vela-text-scene: the engine modules are missing or the scene could not be built\n");
    return;
  }
  ShowMessage();
  VelaTimeCounter clock;
  // With frames at -1 the count never ends the loop; --frames N gives exactly N calls of Frame and
  // Step.
  for (long frame = 0; settings_.frames < 0 || frame < settings_.frames; ++frame) {
    Frame(clock.Get());
    Step();
  }
}

// 0: go on; otherwise the exit code (-1: exit 0 at once).
int Parse(int argc, char** argv, Settings* settings) {
  // Codes from 256 up lie beyond any single character, so getopt_long never mixes them up with
  // 'h'.
  enum { kData = 256, kRow, kSpeed, kFade, kFrames };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"data", required_argument, nullptr, kData},
                                    {"row", required_argument, nullptr, kRow},
                                    {"speed", required_argument, nullptr, kSpeed},
                                    {"fade", required_argument, nullptr, kFade},
                                    {"frames", required_argument, nullptr, kFrames},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  // Only -h has a short form; an unknown option or a missing argument reaches default and exits
  // with 2.
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        std::fputs(kUsage, stdout);
        return -1;
      case kData:
        settings->data = optarg;
        break;
      case kRow:
        // atoi gives 0 for a non-number, so "--row x" selects row 0 rather than failing.
        settings->row = std::atoi(optarg);
        if (settings->row < 0 || settings->row >= kVelaSpeakerRows) {
          std::fprintf(stderr, "vela-text-scene: the row is 0 to 9\n");
          return 2;
        }
        break;
      case kSpeed:
        settings->speed = std::atoi(optarg);
        break;
      case kFade:
        settings->fade = std::atoi(optarg);
        break;
      case kFrames:
        // Base 10; a negative count acts like no limit in Main's loop.
        settings->frames = std::strtol(optarg, nullptr, 10);
        break;
      default:
        std::fprintf(stderr, "Try 'vela-text-scene --help'.\n");
        return 2;
    }
  }
  return 0;
}

// A fresh folder under the system's temporary folder.
std::string TemporaryFolder() {
  std::random_device random;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vela-text-scene-" + std::to_string(random()));
  std::filesystem::create_directories(path);
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Parse's -1 (help shown) becomes exit code 0; 2 passes through.
  if (int code = Parse(argc, argv, &settings)) return code < 0 ? 0 : code;
  std::string made;
  if (settings.data.empty()) {
    // made holds only a folder this run created, so the removal at the end never touches a folder
    // given with --data.
    made = settings.data = TemporaryFolder();
    std::string error;
    if (!MakeSceneData(made, std::string(kName) + kMessage + kLabel, &error)) {
      std::fprintf(stderr, "vela-text-scene: %s\n", error.c_str());
      return 1;
    }
  }
  {
    // The braces end the app and the interface manager scope before the temporary folder is
    // removed below.
    VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
    // Both names point into the data folder, where MakeSceneData or a game folder holds pic/font
    // and pic/parts/gaiji.
    VelaGetStreamMng()->SetFolder("pic", settings.data + "/pic");
    VelaGetStreamMng()->SetFolder("parts", settings.data + "/pic/parts/");
    VelaAppDescription description;
    description.title = "vela-text-scene";
    description.class_name = "VELA_TEXT_SCENE";
    ref_ptr<TextSceneApp> app(new TextSceneApp(settings));
    app->SetDescription(&description, nullptr);
    app->Run();
  }
  if (!made.empty()) std::filesystem::remove_all(made);
  return 0;
}
