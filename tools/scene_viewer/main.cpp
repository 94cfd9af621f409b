// vela-scene: shows pictures as sprites in the game's window, through the
// engine modules, as the game shows them: a background, two overlapping
// pictures with alpha (the second turning), a translucent window panel,
// and a marker where the pointer is, placed through the display's mapping
// from window to game coordinates. The window can be resized and made full
// screen (Alt+Enter); the scene keeps its 800 x 600 layout.
//
// With --characters GAME it shows a game's pages on the display planes
// instead (character_scene.h): blinking characters that change their face
// and clothes, and an event picture crossing over them.
//
// With --fade the scene changes, again and again, between that day scene
// and a night scene through the display's scene fades.
#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/picture_sprite.h"
#include "platform/text_codec.h"
#include "presentation/bg_mng.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/fades/scene_fade_choice.h"
#include "presentation/sprite_base.h"
#include "presentation/sprite_matrix.h"
#include "storage/cdb_access.h"
#include "storage/file_stream.h"
#include "tools/scene_viewer/character_scene.h"
#include "tools/scene_viewer/scene_pictures.h"
#include "tools/tool_support/tool_window.h"

namespace {

// Printed for -h and --help.
constexpr const char kUsage[] =
    "usage: vela-scene [options]\n"
    "Shows a small scene in the game's window: a background, two overlapping\n"
    "pictures with alpha (the second turning), a translucent window panel and\n"
    "a marker under the pointer. The window may be resized; Alt+Enter toggles\n"
    "full screen.\n"
    "\n"
    "  --background FILE  the background picture (PNG, BMP, JPEG or PGX)\n"
    "  --sprite FILE      a picture for the first, then the second sprite\n"
    "  --angle DEGREES    hold the turning sprite at this angle\n"
    "  --frames N         end after N frames\n"
    "  --characters GAME  show the game folder GAME's pages on the display\n"
    "                     planes (build/demo/game, made by demo/build): two\n"
    "                     blinking characters, one changing her face, then\n"
    "                     her clothes, and an event picture crossing over them\n"
    "  --freeze-at MS,... with --characters: stop the scene's clock at these\n"
    "                     times (ms); the space key lets it go on\n"
    "  --fade KIND        change scenes through a fade, again and again: cross,\n"
    "                     rule, shadeoff, panel, rotate, zoom, or all (in turn)\n"
    "  --fade-time MS     how long each fade takes (default 1200)\n"
    "  --fade-param K=V   a scene-fade parameter (param/K), as a page gives it\n"
    "  -h, --help         show this text\n";

// Built by Parse and copied into SceneApp.
struct Settings {
  std::string background;
  std::string sprites[2];
  // How many --sprite options were given, 0 to 2. The sprite slots that were not given use
  // generated pictures.
  int sprite_count = 0;
  bool fixed_angle = false;
  float angle = 0;
  // Negative means no frame limit in the frame loops.
  long frames = -1;
  std::string characters;
  std::vector<int32_t> freeze_at;
  std::string fade;
  // In ms, passed to the fade chooser and to FadeAndWait.
  int32_t fade_time = 1200;
  // Kept in command-line order and written as "param/KEY" in MakeFade.
  std::vector<std::pair<std::string, std::string>> fade_params;
};

// The fade of a kind, chosen from settings as a page's "s_fade" gives them
// (the rule fade: a spiral rule made here).
ref_ptr<IGFaderPlugin> MakeFade(const std::string& kind, const Settings& settings) {
  // The rule kind does not go through the scene-fade chooser: it is a cross-fade through a spiral
  // rule generated at the scene's 800 x 600 size.
  if (kind == "rule") {
    ref_ptr<IGBg> rule = MakeSpiralRule(800, 600);
    return ref_ptr<IGFaderPlugin>(new SfCrossFade(rule.get(), 48, false, kEaseLinear));
  }
  ref_ptr<IGCDBNode> node = vela_cdb::NewTree();
  // zoom is the rotate type with only param/zoom set. rotate adds param/rotate as well.
  const bool turning = kind == "rotate" || kind == "zoom";
  vela_cdb::WriteString(node.get(), "type", turning ? "rotate" : kind);
  if (turning) vela_cdb::WriteString(node.get(), "param/zoom", "b");
  if (kind == "rotate") vela_cdb::WriteString(node.get(), "param/rotate", "b");
  if (kind == "panel") vela_cdb::WriteString(node.get(), "param/type", "1");
  // User parameters are written after the built-in ones.
  for (const auto& [key, value] : settings.fade_params) vela_cdb::WriteString(node.get(), "param/" + key, value);
  // Can be null for an unknown kind. ChangeScenes reports that and stops.
  return VelaChooseSceneFade(node.get(), settings.fade_time, VelaScreenEffect::kNormal).plugin;
}

// A picture file decoded through the picture manager.
ref_ptr<IGBg> LoadPicture(const std::string& path) {
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  ref_ptr<IGBgMng> manager = VelaGetBgMng();
  IGBg* raw = nullptr;
  // The file is opened by its CP932 name, while the manager gets the UTF-8 path. A missing
  // manager, open failure or decode failure all give null.
  if (!manager || !file->Open(platform::Utf8ToCp932(path).c_str(), "rb") ||
      Failed(manager->LoadStream(file.get(), &raw, path.c_str(), 0))) {
    std::fprintf(stderr, "vela-scene: cannot load %s\n", path.c_str());
    return nullptr;
  }
  // Adopt takes over the reference LoadStream returned in raw.
  return ref_ptr<IGBg>::Adopt(raw);
}

// The tree drops a job that only its parent holds: the scene keeps its own
// references to every sprite.
ref_ptr<IGSpriteBg> PictureSprite(IGJob* parent, IGBg* picture, int32_t x, int32_t y, int32_t priority) {
  // Null when the sprite class is not available, and BuildScene treats that as failure.
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!sprite) return nullptr;
  sprite->SetBg(picture);
  sprite->SetPos(x, y, 0);
  // Priority orders siblings. The scene uses 0 for the background, 10 and 20 for the pictures and
  // 30 for the panel.
  parent->AddChild(sprite.get(), priority);
  return sprite;
}

ref_ptr<IGFillSprite> FillSprite(IGJob* parent, const VelaRect& area, uint32_t rgba, int32_t priority) {
  ref_ptr<IGFillSprite> sprite = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  if (!sprite) return nullptr;
  // Packed as 0xRRGGBBAA. 0x000000A0 is black with alpha 160, and 0xFF2020FF is opaque red.
  sprite->SetColor(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
  sprite->SetPos(area.left, area.top, 0);
  sprite->SetSize(area.Width(), area.Height());
  parent->AddChild(sprite.get(), priority);
  return sprite;
}

class SceneApp final : public VelaApp {
 public:
  explicit SceneApp(Settings settings) : settings_(std::move(settings)) {}

  void Main() override;
  void DispatchMessage(const platform::Message& message) override {
    // Space resumes a frozen character scene. In the other modes it has no effect here.
    if (message.id == platform::kMsgKeyDown && message.wparam == kSpaceKey && characters_) characters_->Resume();
    if (message.id == platform::kMsgMouseMove) {
      // Stored in window coordinates. Animate maps it to game coordinates.
      pointer_ = VelaPoint{platform::PointX(message.lparam), platform::PointY(message.lparam)};
      pointer_seen_ = true;
    }
    // Every message still reaches the base handling.
    VelaApp::DispatchMessage(message);
  }

 private:
  // The key code compared against wparam for key-down messages.
  static constexpr uint32_t kSpaceKey = 0x20;

  bool BuildScene();
  void Animate(float seconds);
  void ShowCharacters();
  // Day and night in turn, each change through a fade.
  void ChangeScenes();
  void ShowNight(bool night);

  Settings settings_;
  ref_ptr<IGSprite> scene_;
  std::vector<ref_ptr<IGSprite>> sprites_;
  ref_ptr<IGSpriteBg> background_;
  ref_ptr<IGSpriteBg> disc_;
  ref_ptr<IGBg> day_;
  ref_ptr<IGBg> night_;
  ref_ptr<IGSpriteBg> turning_;
  ref_ptr<IGFillSprite> marker_;
  // Its first entry's z angle turns the second sprite, in radians.
  VelaSpriteMatrix matrix_;
  VelaPoint pointer_;
  bool pointer_seen_ = false;
  // Set only in character mode.
  std::unique_ptr<CharacterScene> characters_;
};

bool SceneApp::BuildScene() {
  IGRootJob* root = RootJob();
  if (!root) return false;
  ref_ptr<IGBg> background =
      settings_.background.empty() ? MakeBackground(800, 600) : LoadPicture(settings_.background);
  ref_ptr<IGBg> first = settings_.sprite_count > 0 ? LoadPicture(settings_.sprites[0]) : MakeDisc(300);
  ref_ptr<IGBg> second = settings_.sprite_count > 1 ? LoadPicture(settings_.sprites[1]) : MakeCard(300, 180);
  // A failed load stops here, before any sprite is added to the tree.
  if (!background || !first || !second) return false;

  // The scene sprite parents all pictures and the panel. The marker goes on the root at priority
  // 100, above the scene.
  scene_ = ref_ptr<IGSprite>(new VelaSprite());
  root->AddChild(scene_.get(), 0);
  background_ = PictureSprite(scene_.get(), background.get(), 0, 0, 0);
  disc_ = PictureSprite(scene_.get(), first.get(), 170, 110, 10);
  // The day background is kept for ShowNight to switch back to.
  day_ = background;
  night_ = MakeNight(800, 600);
  turning_ = PictureSprite(scene_.get(), second.get(), 330, 230, 20);
  // The panel is held in sprites_ only to keep a reference to it.
  sprites_.push_back(FillSprite(scene_.get(), VelaRect{40, 450, 760, 580}, 0x000000A0u, 30));
  marker_ = FillSprite(root, VelaRect{0, 0, 12, 12}, 0xFF2020FFu, 100);
  // Hidden until the first pointer move.
  if (marker_) marker_->SetVisible(false);
  // The panel is not part of this check.
  return background_ && disc_ && turning_ && marker_;
}

void SceneApp::Animate(float seconds) {
  constexpr float kTurnsPerSecond = 0.25f;
  // At 0.25 turns per second, 2 s gives 180 degrees, converted to radians below.
  float degrees = settings_.fixed_angle ? settings_.angle : seconds * kTurnsPerSecond * 360.0f;
  matrix_.params[0].angles[2] = degrees * std::numbers::pi_v<float> / 180.0f;
  // Applies the matrix to the turning sprite.
  matrix_.Update(turning_.get());
  if (marker_ && pointer_seen_ && Display()) {
    VelaPoint at = Display()->WindowToGame(pointer_);
    // The -6 offset centers the 12 x 12 marker on the pointer.
    marker_->SetPos(at.x - 6, at.y - 6, 0);
    marker_->SetVisible(true);
  }
}

void SceneApp::ShowCharacters() {
  // Kept even if Start fails. Main resets it afterwards.
  characters_ = std::make_unique<CharacterScene>(settings_.freeze_at);
  if (!RootJob() || !characters_->Start(RootJob())) return;
  for (long frame = 0; settings_.frames < 0 || frame < settings_.frames; ++frame) {
    characters_->Frame();
    Step();
  }
}

void SceneApp::ShowNight(bool night) {
  // Night swaps the background, hides the first picture and moves the turning one.
  background_->SetBg(night ? night_.get() : day_.get());
  disc_->SetVisible(!night);
  turning_->SetPos(night ? 120 : 330, night ? 330 : 230, 0);
}

void SceneApp::ChangeScenes() {
  std::vector<std::string> kinds = {settings_.fade};
  // "all" cycles through the six kinds in this order.
  if (settings_.fade == "all") kinds = {"cross", "rule", "shadeoff", "panel", "rotate", "zoom"};
  bool night = false;
  // Loops without end until a kind yields no fade.
  for (size_t turn = 0;; ++turn) {
    // The modulo repeats the kinds. With one kind, every turn uses it.
    const std::string& kind = kinds[turn % kinds.size()];
    ref_ptr<IGFaderPlugin> fade = MakeFade(kind, settings_);
    if (!fade) {
      std::fprintf(stderr, "vela-scene: no fade of the kind %s\n", kind.c_str());
      return;
    }
    // The current screen is kept before the change, so the fade runs from the old scene to the new
    // one.
    KeepScreen();
    night = !night;
    ShowNight(night);
    Step();  // the next scene draws behind the kept screen
    std::printf("%s fade to the %s (%d ms)\n", kind.c_str(), night ? "night" : "day", settings_.fade_time);
    std::fflush(stdout);
    FadeAndWait(fade.get(), settings_.fade_time);
    // Pause between fades.
    WaitMs(1500);
  }
}

void SceneApp::Main() {
  if (!settings_.characters.empty()) {
    ShowCharacters();
    // Reset before Main returns, so the destructor detaches the planes while the application still
    // runs.
    characters_ = nullptr;
    return;
  }
  if (!BuildScene()) {
    std::fprintf(stderr, "vela-scene: the engine modules are missing or a picture failed to load\n");
    return;
  }
  if (!settings_.fade.empty()) {
    // Fixed tilt of 0.3 radians for the fade mode, where Animate is never called.
    matrix_.params[0].angles[2] = 0.3f;
    matrix_.Update(turning_.get());
    // The day scene stays for 3 s before the first fade.
    WaitMs(3000);
    ChangeScenes();
    return;
  }
  VelaTimeCounter clock;
  // Drives the animation from real time, so the turn speed does not depend on the frame rate.
  for (long frame = 0; settings_.frames < 0 || frame < settings_.frames; ++frame) {
    Animate(static_cast<float>(clock.Get()) / 1000.0f);
    Step();
  }
}

// 0: go on; otherwise the exit code (-1: exit 0 at once).
int Parse(int argc, char** argv, Settings* settings) {
  // Long-only options get ids from 256 up, outside the char range.
  enum { kBackground = 256, kSprite, kAngle, kFrames, kCharacters, kFreezeAt, kFade, kFadeTime, kFadeParam };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"background", required_argument, nullptr, kBackground},
                                    {"sprite", required_argument, nullptr, kSprite},
                                    {"angle", required_argument, nullptr, kAngle},
                                    {"frames", required_argument, nullptr, kFrames},
                                    {"characters", required_argument, nullptr, kCharacters},
                                    {"freeze-at", required_argument, nullptr, kFreezeAt},
                                    {"fade", required_argument, nullptr, kFade},
                                    {"fade-time", required_argument, nullptr, kFadeTime},
                                    {"fade-param", required_argument, nullptr, kFadeParam},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        std::fputs(kUsage, stdout);
        // -1 tells main to exit 0 at once.
        return -1;
      case kBackground:
        settings->background = optarg;
        break;
      case kSprite:
        // A third --sprite is a usage error.
        if (settings->sprite_count == 2) {
          std::fprintf(stderr, "vela-scene: at most two sprites\n");
          return 2;
        }
        settings->sprites[settings->sprite_count++] = optarg;
        break;
      case kAngle:
        settings->fixed_angle = true;
        // The text is not checked. Unparsable text gives 0 degrees.
        settings->angle = std::strtof(optarg, nullptr);
        break;
      case kFrames:
        // Unparsable text gives 0, which ends the frame loop at once.
        settings->frames = std::strtol(optarg, nullptr, 10);
        break;
      case kCharacters:
        settings->characters = optarg;
        break;
      case kFreezeAt:
        // Splits on commas: "4000,9000" adds 4000 and 9000. Text that is not a number adds 0, and
        // the scan jumps to the end of the string.
        for (char* at = optarg; *at;) {
          char* end = nullptr;
          settings->freeze_at.push_back(static_cast<int32_t>(std::strtol(at, &end, 10)));
          at = *end == ',' ? end + 1 : end + std::strlen(end);
        }
        break;
      case kFade:
        settings->fade = optarg;
        break;
      case kFadeTime:
        settings->fade_time = static_cast<int32_t>(std::strtol(optarg, nullptr, 10));
        break;
      case kFadeParam: {
        std::string pair = optarg;
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
        size_t equals = pair.find('=');
        if (equals == std::string::npos) {
          std::fprintf(stderr, "vela-scene: --fade-param takes KEY=VALUE\n");
          return 2;
        }
        settings->fade_params.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        break;
      }
      default:
        std::fprintf(stderr, "Try 'vela-scene --help'.\n");
        return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Negative codes mean exit 0, and positive ones are returned as the exit status.
  if (int code = Parse(argc, argv, &settings)) return code < 0 ? 0 : code;
  // The window's folder is the --characters game folder, empty otherwise. The factory copies the
  // parsed settings into the application.
  return vela_tools::RunToolWindow({.title = "vela-scene", .class_name = "VELA_SCENE", .folder = settings.characters},
                                   [&] { return ref_ptr<VelaApp>(new SceneApp(settings)); });
}
