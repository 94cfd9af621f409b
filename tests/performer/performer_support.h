// A story played by the real performer on a test clock: a frame host whose
// input's actions are scripted by frame, a text window whose reveal takes a set
// number of frames, a scene fader whose fades take frames, a music manager,
// voices and a choice menu that record what they are asked.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/string_format.h"
#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "performer/performer.h"
#include "platform/clock.h"
#include "presentation/sprite_base.h"
#include "scenario/config.h"
#include "scenario/story_support.h"
#include "storage/cdb_access.h"
#include "support/fake_frame_host.h"

namespace performer_test {

using scenario_test::CsvRow;

// Its text reveals over reveal_frames frames of the fixture.
class FakeTextWindow final : public IGStoryTextWindow {
 public:
  IGSprite* Sprite() override { return sprite.get(); }
  void SetMessage(std::string_view name, std::string_view true_name) override {
    messages.emplace_back(std::string(name) + "/" + std::string(true_name));
    text.clear();
    // Only the first message of a test sets message_frame. Step counts presses from it, and
    // RecordEnds subtracts it.
    if (message_frame < 0 && frame_source) message_frame = *frame_source;
  }
  VelaResult AddMessageRun(std::string_view run, std::string_view ruby) override {
    // A run with ruby is recorded as <run=ruby> so tests can compare plain strings.
    text += ruby.empty() ? std::string(run) : "<" + std::string(run) + "=" + std::string(ruby) + ">";
    return S_OK;
  }
  void SetMessageColor(const VelaColor& color) override {
    // A color becomes a marker of four two-digit hex bytes in r, g, b, a order.
    text += VelaFormat("<#%02X%02X%02X%02X>", color.r, color.g, color.b, color.a);
  }
  void SetMessageReveal(int32_t speed, int32_t fade) override { reveals.push_back({speed, fade}); }
  // A reveal counts down reveal_frames frames in Frame; with 0 it is over at once.
  void StartTextEffect() override { revealing = reveal_frames; }
  bool IsEffectRunning() override { return revealing > 0; }
  // As the game's window: everything shows, the state ends next frame.
  void FinishEffect() override {
    // Only the first call during a running reveal counts as a finish. A call while nothing reveals
    // clears finishing, so that call does nothing.
    if (revealing > 0 && !finishing) ++finishes;
    finishing = revealing > 0;
  }
  void ShowWaitCursor(bool show) override { cursor = show; }
  void ClearTexts() override {
    text.clear();
    ++clears;
  }
  bool NameFits() override { return name_fits; }
  bool TextFits() override { return text_fits; }
  void Frame() {
    // A finish ends the reveal one frame after FinishEffect, not in the same call, as the comment
    // above says.
    if (finishing) revealing = 0;
    finishing = false;
    if (revealing > 0) --revealing;
  }

  ref_ptr<IGSprite> sprite{new VelaSprite()};
  const int* frame_source = nullptr;
  int message_frame = -1;  // the frame of the first message
  bool finishing = false;
  std::vector<std::string> messages;
  std::string text;
  std::vector<std::pair<int32_t, int32_t>> reveals;  // the pages' own speed and fade
  int reveal_frames = 3;
  int revealing = 0;
  int finishes = 0;
  int clears = 0;
  bool cursor = false;
  bool name_fits = true;
  bool text_fits = true;
};

// A fade runs for frames frames after it starts.
class FakeTransition final : public VelaTracked<IGTransition> {
 public:
  // Keeping is cleared again by the next StartFade, so IsScreenKept is true only until a fade
  // starts.
  void KeepScreen() override {
    ++kept;
    keeping = true;
  }
  void StartFade(IGFaderPlugin*, int32_t ms) override {
    keeping = false;
    fades.push_back(ms);
    // A fade lasts frames frames whatever its ms, except a 0 ms fade, which is over at once.
    remaining = ms > 0 ? frames : 0;
  }
  void EndFade() override { remaining = 0; }
  bool IsFading() override { return remaining > 0; }
  bool IsScreenKept() override { return keeping; }
  void Frame() {
    if (remaining > 0) --remaining;
  }
  int kept = 0;
  bool keeping = false;
  int frames = 5;
  int remaining = 0;
  std::vector<int32_t> fades;
};

class FakeMusic final : public VelaTracked<IGMusicMng> {
 public:
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Play(const char* name, bool loop, uint32_t fade_in, uint32_t fade_out, uint32_t start) override {
    // For example: "play music/bgm03.ogg loop 1 in 100 out 700 from 250".
    log.push_back(VelaFormat("play %s loop %d in %u out %u from %u", name, loop ? 1 : 0, fade_in, fade_out, start));
    return S_OK;
  }
  void Stop(uint32_t fade_out) override { log.push_back(VelaFormat("stop %u", fade_out)); }
  // Nothing ever counts as playing here; the tests read the log instead.
  bool IsPlaying() override { return false; }
  void SetVolume(int32_t) override {}
  int32_t GetVolume() override { return 0; }
  void SetPageVolume(int32_t volume) override { page_volumes.push_back(volume); }
  // Reports the last page volume set, or 0 before any.
  int32_t GetPageVolume() override { return page_volumes.empty() ? 0 : page_volumes.back(); }
  void Frame() override {}
  std::vector<std::string> log;
  std::vector<int32_t> page_volumes;
};

class FakeVoice final : public VelaTracked<IGPcmVoice> {
 public:
  explicit FakeVoice(const std::set<std::string>* files) : files_(files) {}
  VelaResult Open(const char* name, uint32_t) override {
    // The name is recorded even when the open fails, so tests see which file was tried.
    opened = name;
    return files_->count(name) ? S_OK : E_FAIL;
  }
  void SetVolume(int32_t v) override { volume = v; }
  int32_t GetVolume() override { return volume; }
  void SetStartPosition(uint32_t) override {}
  VelaResult Play(uint32_t) override {
    playing = true;
    return S_OK;
  }
  void FadeIn(uint32_t) override {}
  void FadeOut(uint32_t ms) override {
    fade_outs.push_back(static_cast<int32_t>(ms));
    // Only a 0 ms fade stops the voice at once; a longer fade is only recorded and the voice keeps
    // playing.
    if (ms == 0) playing = false;
  }
  bool IsPlaying() override { return playing; }

  const std::set<std::string>* files_;
  std::string opened;
  int32_t volume = 1;
  bool playing = false;
  std::vector<int32_t> fade_outs;
};

class FakePcm final : public VelaTracked<IGPcmDevice> {
 public:
  VelaResult Init(void*) override { return S_OK; }
  void SetMasterVolume(int32_t) override {}
  int32_t GetMasterVolume() override { return 0; }
  VelaResult CreateVoice(IGPcmVoice** out) override {
    // The voice reads the device's files set through a pointer, so names added to files later
    // still open.
    ref_ptr<FakeVoice> voice(new FakeVoice(&files));
    voices.push_back(voice);
    *out = voice.get();
    // voices holds one reference and the extra AddRef is the caller's reference through out.
    voice->AddRef();
    return S_OK;
  }
  void Frame() override {}
  std::set<std::string> files;  // the names that open
  std::vector<ref_ptr<FakeVoice>> voices;
};

// Opens and closes in open_frames frames each; the player picks choice
// after choose_frames idle frames (none when choice is -1).
class FakeMenu final : public IGStoryMenu {
 public:
  IGSprite* Sprite() override { return sprite.get(); }
  void Build(IGCDBNode* node) override {
    menu = node;
    done = false;
    ++builds;
  }
  void Open() override { effect = open_frames; }
  void Close() override {
    effect = open_frames;
    ++closes;
  }
  bool IsEffectRunning() override { return effect > 0; }
  bool IsDone() override { return done; }
  void Frame() {
    // An open or close effect runs out first; no idle frames count meanwhile.
    if (effect > 0) {
      --effect;
      return;
    }
    // Short-circuiting means idle_frames grows only once a menu is built, not done, and has a
    // choice. With choose_frames 3 the choice is written on the third such frame. Build does not
    // reset idle_frames.
    if (!menu || done || choice < 0 || ++idle_frames < choose_frames) return;
    vela_cdb::WriteLong(menu, "result/id", choice);
    done = true;
  }
  ref_ptr<IGSprite> sprite{new VelaSprite()};
  IGCDBNode* menu = nullptr;
  int open_frames = 2;
  int effect = 0;
  int choice = -1;
  int choose_frames = 3;
  int idle_frames = 0;
  int builds = 0;
  int closes = 0;
  bool done = false;
};

// A performer with the fake window and menu.
class TestPerformer final : public VelaPerformer {
 public:
  using VelaPerformer::VelaPerformer;
  void UseWidgets(IGStoryTextWindow* window, IGStoryMenu* menu) {
    // The window sprite joins the root sprite at kWindowPriority before the performer is given the
    // widgets.
    if (window) GetRootSprite()->AddChild(window->Sprite(), kWindowPriority);
    SetStoryWidgets(window, menu);
  }
  int PerformPage() override {
    const int result = VelaPerformer::PerformPage();
    // Each page's report is kept, and after_page runs after the base class has finished the page.
    reports.push_back(LastPage());
    if (after_page) after_page();
    return result;
  }
  std::vector<VelaPageReport> reports;
  std::function<void()> after_page;
};

class PerformerTest : public scenario_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // The clock reads now, which Step moves on by 16 ms a frame.
    platform::SetClockSource([this] { return now; });
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter->Reset(0);
    counter->Advance();
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    // Every frame the engine waits on goes through Step, so all the fakes and the root job advance
    // together.
    host.on_step = [this] { Step(); };
    engine_->SetFrameHost(&host);
    engine_->SetSkipInputSource([this] { return skip_input; });
    frame = 0;
    presses.clear();
    holds.clear();
    on_frame = nullptr;
    before_play = nullptr;
    music = ref_ptr<FakeMusic>(new FakeMusic());
    pcm = ref_ptr<FakePcm>(new FakePcm());
    transition = ref_ptr<FakeTransition>(new FakeTransition());
    // The window is assigned fresh along with the other fakes, so a test that calls TearDown and
    // SetUp in a loop starts clean. frame_source must be set again after the assignment.
    window = FakeTextWindow();
    window.frame_source = &frame;
    // The window starts hidden, so showing it is the performer's doing.
    window.sprite->SetVisible(false);
    menu = FakeMenu();
  }
  void TearDown() override {
    // The performer is stopped before the root job is shut down, and the clock source is cleared
    // last.
    if (performer) performer->Stop();
    performer = nullptr;
    if (root) root->Shutdown();
    root = nullptr;
    host.root = nullptr;
    platform::SetClockSource(nullptr);
    StoryTest::TearDown();
  }

  // A performer with every fake; with_widgets: the window and the menu.
  void MakePerformer(bool with_widgets = true) {
    // The host must hold every fake before the performer is built from it.
    host.root = root;
    host.music = music;
    host.pcm = pcm;
    host.transition = transition;
    performer = ref_ptr<TestPerformer>(new TestPerformer(host));
    performer->Start();
    if (with_widgets) performer->UseWidgets(&window, &menu);
  }

  void Step() {
    ++frame;
    now += 16;
    counter->Advance();
    // Keys are let go and skip_input reset each frame; holds are set again from their frame on,
    // and presses last a single frame.
    host.keys->LetGoAll();
    skip_input = VelaSkipInput{true, false, false, false};
    for (auto [from, code] : holds) {
      if (frame < from) continue;
      host.keys->states[code] |= kInputHeld;
      if (code == kActionSkip) skip_input.skip_held = true;
      if (code == kActionMessageSkip) skip_input.message_skip_held = true;
    }
    // Presses count from the first message. With a message at frame 12, PressOn(40) fires at frame
    // 52.
    const int since = window.message_frame >= 0 ? frame - window.message_frame : frame;
    for (auto [on, code] : presses) {
      if (on != since) continue;
      host.keys->states[code] |= kInputPressed | kInputHeld | kInputTriggered;
      host.keys->any_pressed = true;
      if (code == kActionAdvance) skip_input.advance_pressed = true;
    }
    // on_frame runs after the scripted input, so it can add keys or requests of its own for this
    // frame.
    if (on_frame) on_frame(frame);
    // A story that never ends fails instead of hanging: the quit
    // exception unwinds whatever waits.
    if (frame == kMaxFrames) {
      ADD_FAILURE() << "the story ran " << kMaxFrames << " frames";
      throw VelaAppQuitException();
    }
    // The skip level is updated before the fakes and the root job run their frame.
    engine_->UpdateSkipLevel();
    window.Frame();
    transition->Frame();
    menu.Frame();
    root->Frame();
  }

  static std::string Header() {
    return CsvRow({"%line%", "%seq%", "%text%", "%pageflag%", "%name%", "%truename%", "%voice%", "%music%", "%bg%",
                   "%effect%", "%st0_name%", "%st0_face%", "%st1_name%", "%st1_face%"});
  }
  struct PageRow {
    std::string text = {}, flag = {}, name = {}, true_name = {}, voice = {}, music = {}, bg = {}, effect = {}, st0 = {},
                st1 = {};
  };
  static std::string Page(int line, const PageRow& p) {
    // The face column gets "1" only when the stand has a name.
    return CsvRow({std::to_string(line), "", p.text, p.flag, p.name, p.true_name, p.voice, p.music, p.bg, p.effect,
                   p.st0, p.st0.empty() ? "" : "1", p.st1, p.st1.empty() ? "" : "1"});
  }
  // The action pressed on the frame so many frames after the first message
  // was set (or after the start, before any message), as the input and the
  // engine's skip level see it.
  void PressOn(int on, uint32_t code) { presses.emplace(on, code); }
  // Unlike presses, a hold counts from the absolute frame, not from the first message.
  void HoldFrom(int from, uint32_t code) { holds.emplace(from, code); }
  // Plays the pages from @start; performer made first when there is none.
  void Play(const std::vector<PageRow>& pages, std::vector<std::string> extra_rows = {}) {
    std::vector<std::string> rows = {Header(), CsvRow({"1", "@start"})};
    int line = 2;
    for (const PageRow& page : pages) rows.push_back(Page(line++, page));
    rows.insert(rows.end(), extra_rows.begin(), extra_rows.end());
    // A failed ASSERT here returns from Play at once, so the story is never played.
    ASSERT_EQ(Load({{"main", rows}}), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
    if (!performer) MakePerformer();
    // before_play runs after NewGame and the performer are made, so its writes are not overwritten
    // before the run.
    if (before_play) before_play();
    try {
      result = engine_->Play(performer.get());
    } catch (const VelaAppQuitException&) {
      // The quit thrown at kMaxFrames ends the run with result -1.
      result = -1;
    }
  }
  IGCDBNode* Config() { return engine_->GetGlobalCDB()->GetNode("config"); }
  IGCDBNode* System() { return engine_->GetSystemCDB(); }

  static constexpr int kMaxFrames = 20000;
  uint32_t now = 1000;
  int frame = 0;
  int result = 0;
  VelaSkipInput skip_input{true, false, false, false};
  std::function<void(int)> on_frame;
  // A multimap, so several actions can fall on the same frame.
  std::multimap<int, uint32_t> presses;
  std::multimap<int, uint32_t> holds;
  std::function<void()> before_play;
  ref_ptr<IGCounter> counter;
  ref_ptr<IGRootJob> root;
  vela_test::FakeFrameHost host;
  ref_ptr<FakeMusic> music{new FakeMusic()};
  ref_ptr<FakePcm> pcm{new FakePcm()};
  ref_ptr<FakeTransition> transition{new FakeTransition()};
  FakeTextWindow window;
  FakeMenu menu;
  ref_ptr<TestPerformer> performer;
};

}  // namespace performer_test
