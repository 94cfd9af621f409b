// A story whose performer runs the page commands through a
// VelaEffectRunner, with a sound-effect manager and a display that record
// what they are asked, a root job stepped on a test clock, and named
// sprites for shakes to move.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/component/guids.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/sound.h"
#include "performer/effect_runner.h"
#include "platform/clock.h"
#include "presentation/sprite_base.h"
#include "scenario/effect_parser.h"
#include "scenario/story_support.h"
#include "support/fake_frame_host.h"

namespace effecttest {

using scenario_test::CsvRow;

// Records what it is asked to play, stop, fade in and set the volume of. Handles come from next,
// so the first good Play gets 1 and the next gets 2. A name in missing gets handle 0 and E_FAIL,
// and next is left unchanged. Because handle 0 is never put into playing, IsPlaying(0) stays
// false. PlayId fails, and the remaining calls succeed or do nothing.
class FakeSeMng final : public VelaTracked<IGSeMng> {
 public:
  struct Played {
    std::string name;
    uint32_t flags;
    uint32_t handle;
  };
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Register(int32_t, const char*, uint32_t) override { return S_OK; }
  void Frame() override {}
  VelaResult Play(const char* name, uint32_t flags, uint32_t* handle) override {
    uint32_t h = missing.count(name) ? 0 : next++;
    played.push_back(Played{name, flags, h});
    if (h) playing.insert(h);
    if (handle) *handle = h;
    return h ? S_OK : E_FAIL;
  }
  VelaResult PlayId(int32_t, uint32_t, uint32_t*) override { return E_FAIL; }
  // Every call is recorded, even for a handle that was never played or was already stopped;
  // erasing such a handle from playing changes nothing.
  void Stop(uint32_t handle, uint32_t fade_out_ms) override {
    stopped.emplace_back(handle, fade_out_ms);
    playing.erase(handle);
  }
  bool IsPlaying(uint32_t handle) override { return playing.count(handle) != 0; }
  void FadeIn(uint32_t handle, uint32_t ms) override { fade_ins[handle] = ms; }
  void SetEffectVolume(int32_t) override {}
  int32_t GetEffectVolume() override { return 0; }
  void Mute() override {}
  void Unmute() override {}
  bool IsMuted() override { return false; }
  void SetVolume(uint32_t handle, int32_t volume) override { volumes[handle] = volume; }

  // Starts at 1 so that 0 is left for a play that failed.
  uint32_t next = 1;
  std::vector<Played> played;
  std::vector<std::pair<uint32_t, uint32_t>> stopped;  // handle, fade-out
  std::set<uint32_t> playing;
  std::map<uint32_t, int32_t> volumes;
  std::map<uint32_t, uint32_t> fade_ins;
  std::set<std::string> missing;  // names that cannot be played
};

// Reports a fixed 800x600, 32-bit windowed mode and maps points unchanged. It keeps each rectangle
// it is given, so a test can see a shake move the screen and then set it back to {0, 0, 800, 600}.
// The root job, renderer and transition it returns are null.
class FakeDisplay final : public VelaTracked<IGDisplay> {
 public:
  VelaResult Init(void*, int32_t, int32_t, int32_t, bool, int32_t, int32_t, int32_t) override { return S_OK; }
  void Shutdown() override {}
  VelaResult ChangeMode(int32_t, int32_t, int32_t, bool) override { return S_OK; }
  void GetMode(int32_t* width, int32_t* height, int32_t* depth, bool* fullscreen) override {
    if (width) *width = 800;
    if (height) *height = 600;
    if (depth) *depth = 32;
    if (fullscreen) *fullscreen = false;
  }
  void SetScreenRect(const VelaRect& rect) override { rects.push_back(rect); }
  void Update(int32_t) override {}
  IGRootJob* GetRootJob() override { return nullptr; }
  IGFrameRenderer* GetRenderer() override { return nullptr; }
  IGTransition* GetTransition() override { return nullptr; }
  VelaPoint WindowToGame(VelaPoint point) override { return point; }
  VelaPoint GameToWindow(VelaPoint point) override { return point; }

  std::vector<VelaRect> rects;
};

// The performer's side: skip levels, frames, sprites and devices.
class TestHost final : public IGEffectHost {
 public:
  VelaScenario* Engine() override { return engine; }
  int32_t EffectiveSkipLevel() override { return effective_skip; }
  int32_t PageSkipLevel() override { return page_skip; }
  // The clock value is advanced before the counter and the root job's frame, so both see the new
  // time. With 16 ms frames, now goes from 1000 to 1016 on the first step. now, counter and root
  // must all be set first; SetUp sets them.
  void Step() override {
    ++steps;
    *now += frame_ms;
    counter->Advance();
    root->Frame();
    // Receives the count after it was raised, so the first step passes 1. A test can throw from it
    // to end a loop that never stops.
    if (on_step) on_step(steps);
  }
  // A name with no sprite gives nullptr; the key is copied into a std::string because the map is
  // keyed by std::string.
  IGSprite* FindSprite(std::string_view name) override {
    auto it = sprites.find(std::string(name));
    return it == sprites.end() ? nullptr : it->second.get();
  }
  bool CanWait() override { return can_wait; }
  // Without a job tree (tree false) nothing runs the effect objects.
  void AddEffectJob(IGJob* job) override {
    if (tree) root->AddChild(job, 0);
  }
  IGSeMng* SoundEffects() override { return sounds.get(); }
  IGDisplay* Display() override { return display.get(); }

  // Set by EffectPerformer::Attach; the host returns it as it stands.
  VelaScenario* engine = nullptr;
  // Both skip levels are returned unchanged, so tests set them directly before running a command.
  int32_t effective_skip = 0;
  int32_t page_skip = 0;
  bool tree = true;
  bool can_wait = true;
  int steps = 0;
  uint32_t frame_ms = 16;
  // Points at the fixture's clock value, which the clock source also reads, so a Step moves the
  // time the runner sees.
  uint32_t* now = nullptr;
  std::function<void(int)> on_step;
  ref_ptr<IGCounter> counter;
  ref_ptr<IGRootJob> root;
  std::map<std::string, ref_ptr<IGSprite>> sprites;
  // The fakes are created with the host, so tests can read what was played or set on the screen
  // without any setup.
  ref_ptr<FakeSeMng> sounds{new FakeSeMng()};
  ref_ptr<FakeDisplay> display{new FakeDisplay()};
};

// Shows each page by running its commands, then a number of frames; keeps
// a copy of every page as it was shown.
class EffectPerformer final : public VelaTracked<IGPerformer> {
 public:
  // host_ is declared before runner, so it is bound before the runner is built from the same host.
  explicit EffectPerformer(TestHost& host) : host_(host), runner(host) {}
  void Attach(VelaScenario* engine) override { host_.engine = engine; }
  void Detach() override {}
  // The page's commands run once, then frames_per_page frames are stepped, then the runner is
  // asked whether it is busy and the answer is dropped. Next the trees CopyTree returns for the
  // page and the page before it are kept at the same index, and after_page runs. The result is
  // always 1.
  int PerformPage() override {
    IGCDBNode* page = host_.engine->GetPage();
    runner.ApplyPageEffects(page);
    for (int i = 0; i < frames_per_page; ++i) host_.Step();
    runner.IsBusy();
    pages.push_back(vela_cdb::CopyTree(host_.engine->GetPage()));
    previous.push_back(vela_cdb::CopyTree(host_.engine->GetPreviousPage()));
    // Receives the number of pages kept so far, so it is 1 after the first page.
    if (after_page) after_page(pages.size());
    return 1;
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}

  // Uses at(), so an index past the pages shown throws std::out_of_range.
  IGCDBNode* Page(size_t index) const { return pages.at(index).get(); }

  // A reference, so the host must outlive the performer; in the fixture the host is declared
  // before performer and is destroyed after it.
  TestHost& host_;
  VelaEffectRunner runner;
  int frames_per_page = 1;
  std::vector<ref_ptr<IGCDBNode>> pages;
  std::vector<ref_ptr<IGCDBNode>> previous;  // the page before each, as the page saw it
  std::function<void(size_t)> after_page;
};

class EffectStoryTest : public scenario_test::StoryTest {
 protected:
  // The clock source reads this fixture's now. The counter is reset and advanced once, then
  // registered as the singleton. Only then are the root job, the performer and the frame host set
  // up.
  void SetUp() override {
    StoryTest::SetUp();
    platform::SetClockSource([this] { return now; });
    host.now = &now;
    host.counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    host.counter->Reset(0);
    host.counter->Advance();  // the first advance counts nothing
    GetInterfaceMng()->SetSingleton(vela_id::kCounter, host.counter.get());
    host.root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    performer = ref_ptr<EffectPerformer>(new EffectPerformer(host));
    // The engine's waits (nested runs of a macro) run the host's frames.
    frame.on_step = [this] { host.Step(); };
    engine_->SetFrameHost(&frame);
  }
  // The performer is released before the root job is shut down and the sprites dropped. The clock
  // source is removed before the base TearDown because its lambda refers to this fixture.
  void TearDown() override {
    performer = nullptr;
    if (host.root) host.root->Shutdown();
    host.root = nullptr;
    host.sprites.clear();
    platform::SetClockSource(nullptr);
    StoryTest::TearDown();
  }

  // Page fills these columns in order and leaves %seq% empty; Label puts its label in that second
  // column.
  static std::string Header() { return CsvRow({"%line%", "%seq%", "%text%", "%effect%", "%truename%"}); }
  static std::string Page(std::string_view line, std::string_view text, std::string_view effect = "",
                          std::string_view true_name = "") {
    return CsvRow({line, "", text, effect, true_name});
  }
  static std::string Label(std::string_view line, std::string_view label) { return CsvRow({line, label}); }
  // Plays the pages after the label @start of one file (and the labels of
  // a second file when given).
  void Play(std::vector<std::string> rows, std::vector<std::string> more = {}) {
    rows.insert(rows.begin(), {Header(), Label("1", "@start")});
    std::vector<std::pair<std::string, std::vector<std::string>>> files = {{"main", rows}};
    if (!more.empty()) {
      more.insert(more.begin(), Header());
      files.emplace_back("more", more);
    }
    // A failed ASSERT returns only from Play, so the calling test carries on with no pages shown.
    ASSERT_EQ(Load(files), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
    engine_->Play(performer.get());
  }
  // A line node of one command, from a cell or from its parameters.
  static ref_ptr<IGCDBNode> Line(std::string_view cell) {
    // Exactly one command is expected. With none, an empty tree is returned; with more than one,
    // only the first is used.
    VelaEffectParse parse = ParseEffectCell(cell);
    EXPECT_EQ(parse.commands.size(), 1u) << cell;
    if (parse.commands.empty()) return vela_cdb::NewTree();
    return LineOf(parse.commands[0].command, parse.commands[0].params);
  }
  // Each parameter is written under "param/<key>", in the map's sorted key order.
  static ref_ptr<IGCDBNode> LineOf(std::string_view command, const std::map<std::string, std::string>& params) {
    ref_ptr<IGCDBNode> line = vela_cdb::NewTree();
    vela_cdb::WriteString(line.get(), "command", command);
    for (const auto& [key, value] : params) vela_cdb::WriteString(line.get(), "param/" + key, value);
    return line;
  }
  // Runs one command on the engine's current page.
  VelaResult Run(std::string_view cell, bool check_only = false) {
    // Works on the engine's current page, so it needs a story that was started with Play first.
    return performer->runner.ProcessEffectCommand(Line(cell).get(), engine_->GetPage(), check_only);
  }
  // The page's continual effects by id.
  static std::set<std::string> Continual(IGCDBNode* page) {
    std::set<std::string> ids;
    IGCDBNode* node = page->FindNode("effect/continual");
    if (!node) return ids;
    VelaCDBChildEnum* cursor = node->BeginChildren();
    while (IGCDBNode* child = node->NextChild(cursor)) ids.insert(child->GetName());
    node->EndChildren(cursor);
    return ids;
  }

  // Starts at 1000 and moves by frame_ms on each host Step.
  uint32_t now = 1000;
  TestHost host;
  vela_test::FakeFrameHost frame;
  ref_ptr<EffectPerformer> performer;
};

}  // namespace effecttest
