// vela-widgets: a small interactive scene in the game's window: buttons of
// each type (one disabled until another unlocks it) and a slider, driven by
// the pointer, the keys and, with a script, a virtual gamepad. What happens
// is printed as it happens and shown in a status line.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/picture_sprite.h"
#include "platform/input_injection.h"
#include "presentation/sprite_base.h"
#include "presentation/widgets/basic_button.h"
#include "presentation/widgets/basic_slider.h"
#include "tools/tool_support/pad_script.h"
#include "tools/tool_support/tool_window.h"
#include "tools/widget_scene/cell_parts.h"
#include "tools/widget_scene/widget_pictures.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-widgets [options]\n"
    "Buttons and a slider in the game's window. The pointer presses the buttons\n"
    "and drags the slider (the wheel steps it); the arrow keys move the focus,\n"
    "Return presses and Escape cancels; left and right step the focused slider.\n"
    "A gamepad does the same with its d-pad, A and B.\n"
    "\n"
    "  --pad-script FILE  plug in a virtual gamepad and play FILE on it\n"
    "                     (steps: wait MS, tap BUTTON, hold BUTTON MS, down BUTTON,\n"
    "                     up BUTTON, stick X Y, say TEXT)\n"
    "  --frames N         end after N frames\n"
    "  -h, --help         show this text\n";

// A frames value below zero means run until the window closes.
struct Settings {
  std::string pad_script;
  long frames = -1;
};

constexpr int32_t kButtonWidth = 200, kButtonHeight = 56;

// One button of the scene and what the scene does with it.
struct ButtonEntry {
  ButtonEntry(const char* name, int32_t button_type, int32_t left, int32_t top)
      : label(name), type(button_type), x(left), y(top) {}
  const char* label;
  int32_t type;
  int32_t x, y;
  ref_ptr<VelaBasicButton> button;
  ref_ptr<CellParts> parts;
  // Counts this button's confirmations for the status line; confirming Reset sets every entry's
  // count back to zero.
  int confirmations = 0;
};

class WidgetApp final : public VelaApp {
 public:
  explicit WidgetApp(Settings settings) : settings_(std::move(settings)) {}
  void Main() override;

 private:
  bool BuildScene();
  // Returns null if the sprite or the picture is missing; otherwise the sprite is also kept in
  // keep_ so that it outlives the tree's hold on it.
  ref_ptr<IGSpriteBg> Picture(IGJob* parent, IGBg* picture, int32_t x, int32_t y, int32_t priority);
  bool AddButton(ButtonEntry& entry);
  bool AddSlider();
  bool StartPad();
  void React();
  void ReactToButton(ButtonEntry& entry);
  void ShowStatus();
  std::string FocusName();
  // Looks a button up by its label text; an unknown label yields the first entry ("Start") rather
  // than failing.
  ButtonEntry& Named(const char* label);

  Settings settings_;
  // Opened at sizes 16 and 22 by BuildScene; every label is drawn with one of these two.
  LabelPainter small_;
  LabelPainter large_;
  ref_ptr<IGSprite> scene_;
  std::vector<ref_ptr<IGSprite>> keep_;  // the tree drops what only it holds
  std::vector<ButtonEntry> buttons_;
  ref_ptr<VelaBasicSlider> slider_;
  ref_ptr<CellParts> bar_, knob_;
  ref_ptr<IGFillSprite> fill_;
  ref_ptr<IGSpriteBg> status_sprite_;
  ref_ptr<IGSpriteBg> value_sprite_;
  std::string status_;
  // The last focus name printed; it starts as "none" so that nothing is printed while no sprite
  // has the focus.
  std::string focus_ = "none";
  std::unique_ptr<PadScript> script_;
  // Stays -1 unless PadScript::Start plugs in a virtual gamepad, and only a value of 0 or more is
  // detached at the end of Main.
  int pad_ = -1;
};

ref_ptr<IGSpriteBg> WidgetApp::Picture(IGJob* parent, IGBg* picture, int32_t x, int32_t y, int32_t priority) {
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  // Both a failed sprite creation and a null picture give null, so callers can test a label's
  // creation through this result alone.
  if (!sprite || !picture) return nullptr;
  sprite->SetBg(picture);
  sprite->SetPos(x, y, 0);
  parent->AddChild(sprite.get(), priority);
  keep_.push_back(sprite);
  return sprite;
}

bool WidgetApp::AddButton(ButtonEntry& entry) {
  ref_ptr<IGBg> cells = MakeButtonCells(large_, entry.label, kButtonWidth, kButtonHeight);
  // Each button gets its own six-cell picture and CellParts, and the entry keeps both alive.
  entry.parts = ref_ptr<CellParts>(new CellParts());
  if (!cells || !entry.parts->Init(cells.get())) return false;
  entry.button = ref_ptr<VelaBasicButton>(new VelaBasicButton());
  entry.button->SetParts(entry.parts.get());
  entry.button->SetType(entry.type, false);
  entry.button->SetPos(entry.x, entry.y, 0);
  VelaNavigation navigation;
  // All four directions use the same search target, so the focus moves between buttons by search
  // rather than through fixed neighbours.
  navigation.left = navigation.right = navigation.up = navigation.down = VelaNavTarget::Search(kNavSearchPressed);
  entry.button->SetNavigation(&navigation);
  scene_->AddChild(entry.button.get(), 10);
  return true;
}

bool WidgetApp::AddSlider() {
  // The groove spans x 230 to 650, and the value label sits 24 pixels past its right end at x 674.
  constexpr int32_t kLeft = 230, kTop = 318, kWidth = 420, kHeight = 40, kKnobWidth = 24;
  ref_ptr<IGBg> bar = MakeBarCells(kWidth, kHeight), knob = MakeKnobCells(kKnobWidth, kHeight);
  bar_ = ref_ptr<CellParts>(new CellParts());
  knob_ = ref_ptr<CellParts>(new CellParts());
  if (!bar || !knob || !bar_->Init(bar.get()) || !knob_->Init(knob.get())) return false;
  slider_ = ref_ptr<VelaBasicSlider>(new VelaBasicSlider());
  slider_->SetParts(bar_.get());
  slider_->SetKnob(knob_.get());
  // Values run 0 to 10 in steps of 1; 5 is also the value that Reset restores in React.
  slider_->SetRange(0, 10, 1);
  slider_->SetValue(5);
  slider_->SetPos(kLeft, kTop, 0);
  VelaNavigation navigation;
  // Only up and down are set here; the usage text has left and right step the focused slider
  // instead.
  navigation.up = navigation.down = VelaNavTarget::Search(kNavSearchPressed);
  slider_->SetNavigation(&navigation);
  // The part of the groove left of the knob, in the accent colour.
  fill_ = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  if (!fill_) return false;
  fill_->SetColor(0xD9, 0x82, 0x2B, 0xFF);
  // Fill coordinates are relative to the slider: x 6 and y 40/2 - 3 = 17 give a 6-pixel strip
  // centred in the groove. Its width is set each frame in React.
  fill_->SetPos(6, kHeight / 2 - 3, 0);
  slider_->AddChild(fill_.get(), 0);
  scene_->AddChild(slider_.get(), 10);
  ref_ptr<IGBg> label = MakeLabel(large_, "Volume", 0xE8ECF4);
  // Vertically centred on the groove: with a 22-pixel font the top is 318 + (40 - 22)/2 = 327.
  Picture(scene_.get(), label.get(), 70, kTop + (kHeight - large_.Height()) / 2, 5);
  // value_sprite_ is kept so that ShowStatus can replace its picture when the volume changes.
  value_sprite_ = Picture(scene_.get(), MakeLabel(large_, "5", 0xFFD49A).get(), kLeft + kWidth + 24,
                          kTop + (kHeight - large_.Height()) / 2, 5);
  return value_sprite_ != nullptr;
}

bool WidgetApp::BuildScene() {
  IGRootJob* root = RootJob();
  // Without the root job or either font size the scene cannot be built, and Main reports the
  // failure.
  if (!root || !small_.Open(16) || !large_.Open(22)) return false;
  scene_ = ref_ptr<IGSprite>(new VelaSprite());
  root->AddChild(scene_.get(), 0);
  ref_ptr<IGBg> background = MakeBackground(800, 600);
  // Only the background is checked at this point; if it was made, the graphics module is there, so
  // later label results are not checked.
  if (!Picture(scene_.get(), background.get(), 0, 0, 0)) return false;
  Picture(scene_.get(), MakeLabel(large_, "Vela widgets", 0xFFFFFF).get(), 40, 28, 5);
  Picture(
      scene_.get(),
      MakeLabel(small_, "Start, Reset: push   Sound, Unlock: toggle   Locked: disabled until unlocked", 0xA8B4CC).get(),
      40, 62, 5);
  // Two rows of buttons at y 110 and 200 in columns 60, 300 and 540. The list is filled before
  // AddButton runs, so every entry stays at a fixed place in the vector.
  buttons_ = {{"Start", kUIButtonPush, 60, 110},
              {"Sound", kUIButtonToggle, 300, 110},
              {"Locked", kUIButtonPush, 540, 110},
              {"Reset", kUIButtonPush, 60, 200},
              {"Unlock", kUIButtonToggle, 300, 200}};
  for (ButtonEntry& entry : buttons_)
    if (!AddButton(entry)) return false;
  // Locked starts disabled; from then on React sets its enable state every frame from Unlock.
  Named("Locked").button->SetEnable(false);
  if (!AddSlider()) return false;
  Picture(
      scene_.get(),
      MakeLabel(small_, "Mouse: click, drag, wheel   Keys: arrows, Return, Escape   Pad: d-pad, A, B", 0xA8B4CC).get(),
      40, 560, 5);
  status_sprite_ = Picture(scene_.get(), MakeLabel(small_, " ", 0xFFFFFF).get(), 40, 420, 5);
  return status_sprite_ != nullptr;
}

ButtonEntry& WidgetApp::Named(const char* label) {
  for (ButtonEntry& entry : buttons_)
    if (std::string(entry.label) == label) return entry;
  return buttons_.front();
}

bool WidgetApp::StartPad() {
  // With no script there is no pad, and that counts as success.
  if (settings_.pad_script.empty()) return true;
  std::string error;
  script_ = PadScript::Start(settings_.pad_script, &pad_, &error);
  if (!script_) {
    std::fprintf(stderr, "vela-widgets: %s\n", error.c_str());
    return false;
  }
  std::printf("gamepad plugged in\n");
  return true;
}

void WidgetApp::ReactToButton(ButtonEntry& entry) {
  VelaBasicButton* button = entry.button.get();
  // The status bits describe this frame's press events; a release away from the button is reported
  // but not counted.
  int32_t status = button->GetStatus();
  if (status & kUIButtonPressBegan) std::printf("pressed %s\n", entry.label);
  if ((status & kUIButtonReleasedElsewhere)) std::printf("press of %s ended without confirmation\n", entry.label);
  if (!button->IsConfirmed()) return;
  ++entry.confirmations;
  // A toggle keeps its on state and prints it; a push button prints its running count instead.
  if (entry.type == kUIButtonToggle) {
    std::printf("confirmed %s: %s\n", entry.label, button->IsOn() ? "on" : "off");
  } else {
    std::printf("confirmed %s (%d)\n", entry.label, entry.confirmations);
    button->SetOn(false);  // acted on
  }
}

void WidgetApp::React() {
  for (ButtonEntry& entry : buttons_) ReactToButton(entry);
  // Checked after every button has reacted, so Reset's own confirmation is printed before all the
  // counts are zeroed. For example, "Start x3" becomes "Start x0" and the volume returns to 5.
  if (Named("Reset").button->IsConfirmed()) {
    slider_->SetValue(5);
    for (ButtonEntry& entry : buttons_) entry.confirmations = 0;
  }
  // Runs every frame, so turning Unlock off disables Locked again.
  Named("Locked").button->SetEnable(Named("Unlock").button->IsOn());
  if (slider_->IsChanged()) std::printf("volume %d\n", slider_->GetValue());
  // The groove fills up to the knob's middle.
  fill_->SetSize(slider_->GetKnobPos() + knob_->GetSize().width / 2 - 6, 6);
  ShowStatus();
  // Flushed every frame so that the printed events appear at once even when stdout is a pipe.
  std::fflush(stdout);
}

std::string WidgetApp::FocusName() {
  // RootJob can be null, so it is tested before it is asked for the focus.
  IGSprite* focus = RootJob() ? RootJob()->GetFocus() : nullptr;
  if (!focus) return "none";
  if (focus == slider_.get()) return "Volume";
  for (ButtonEntry& entry : buttons_)
    if (focus == entry.button.get()) return entry.label;
  // Some other sprite has the focus.
  return "?";
}

void WidgetApp::ShowStatus() {
  // Rebuilt every frame, but the pictures are redrawn only when the text differs from the last one
  // shown.
  std::string text = "Start x" + std::to_string(Named("Start").confirmations) + "   Locked x" +
                     std::to_string(Named("Locked").confirmations) + "   Sound " +
                     (Named("Sound").button->IsOn() ? "on" : "off") + "   Volume " +
                     std::to_string(slider_->GetValue()) + "   focus: " + FocusName();
  if (text == status_) return;
  // The focus name is part of the text, so any change of focus also changes the text and reaches
  // this print.
  if (std::string focus = FocusName(); focus != focus_) {
    std::printf("focus %s\n", focus.c_str());
    focus_ = focus;
  }
  status_ = text;
  status_sprite_->SetBg(MakeLabel(small_, text, 0xFFFFFF).get());
  // The value label is redrawn on any status change, including changes that leave the volume the
  // same.
  value_sprite_->SetBg(MakeLabel(large_, std::to_string(slider_->GetValue()), 0xFFD49A).get());
}

void WidgetApp::Main() {
  if (!BuildScene()) {
    std::fprintf(stderr, "vela-widgets: the engine modules or a font are missing\n");
    return;
  }
  if (!StartPad()) return;
  VelaTimeCounter clock;
  // With --frames 3 the loop runs frames 0, 1 and 2; with the default of -1 it only ends when
  // something else stops the application.
  for (long frame = 0; settings_.frames < 0 || frame < settings_.frames; ++frame) {
    // The script is played before Step, so the inputs it gives for this moment are seen in the
    // same frame.
    if (script_) script_->Play(pad_, clock.Get());
    Step();
    React();
  }
  if (pad_ >= 0) platform::DetachVirtualGamepad(pad_);
}

// 0: go on; otherwise the exit code (-1: exit 0 at once).
int Parse(int argc, char** argv, Settings* settings) {
  // Starting at 256 keeps these long-only option codes clear of any short option letter that
  // getopt_long could return.
  enum { kPadScript = 256, kFrames };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"pad-script", required_argument, nullptr, kPadScript},
                                    {"frames", required_argument, nullptr, kFrames},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        std::fputs(kUsage, stdout);
        return -1;
      case kPadScript:
        settings->pad_script = optarg;
        break;
      case kFrames:
        // Text that is not a number parses as 0, which means no frames are run; a negative number
        // means no limit.
        settings->frames = std::strtol(optarg, nullptr, 10);
        break;
      default:
        std::fprintf(stderr, "Try 'vela-widgets --help'.\n");
        return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Parse's -1 (help shown) becomes exit 0; any other nonzero code, such as 2 for a bad option, is
  // returned as given.
  if (int code = Parse(argc, argv, &settings)) return code < 0 ? 0 : code;
  // The folder is left "" and load_config false, so the tool stays in the current folder and reads
  // no config. settings is captured by reference, which is fine because RunToolWindow makes the
  // app before main returns.
  return vela_tools::RunToolWindow({.title = "vela-widgets", .class_name = "VELA_WIDGETS"},
                                   [&] { return ref_ptr<VelaApp>(new WidgetApp(settings)); });
}
