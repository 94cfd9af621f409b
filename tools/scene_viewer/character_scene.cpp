/*
 * Plays a fixed timeline of pages on the display planes. Start maps the game's archives from
 * config.cfg, loads the definition tables, creates the planes under the root job and builds the
 * steps. Start must succeed before Frame, which uses the planes and loaders. Frame runs before
 * each frame and applies every step whose time has come through VelaApplyPlanes, diffing against
 * the page shown before. At a freeze time it stops the application's counter on every frame until
 * Resume. After each applied page, PrintBlinks reports when newly shown stand sprites blink.
 */
#include "tools/scene_viewer/character_scene.h"

#include <cstdio>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "performer/planes_apply.h"
#include "platform/text_codec.h"
#include "presentation/stx_sprite.h"
#include "scenario/table_loader.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

namespace {

// Where the performer's stand layout puts two characters side by side.
constexpr int32_t kTwoStandsOffset = 200;

// One character on a page. slot selects the plane/stand/N subtree.
struct Stand {
  int32_t slot;
  const char* name;
  const char* cloth;
  int32_t face;
};

// Each stand is written under "plane/stand/<slot>/". The steps pass cg 1 only for the
// event-picture page.
ref_ptr<IGCDBNode> MakePage(int32_t bg, int32_t cg, std::initializer_list<Stand> stands) {
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
  vela_cdb::WriteLong(page.get(), "plane/bg/no", bg);
  vela_cdb::WriteLong(page.get(), "plane/cg/no", cg);
  for (const Stand& stand : stands) {
    std::string path = VelaFormat("plane/stand/%d/", stand.slot);
    vela_cdb::WriteString(page.get(), path + "name", stand.name);
    vela_cdb::WriteString(page.get(), path + "cloth", stand.cloth);
    vela_cdb::WriteLong(page.get(), path + "face", stand.face);
  }
  return page;
}

// Can be null. HoldClock checks before using it.
IGCounter* AppCounter() { return VelaIfSingleton<IGCounter>::Get(vela_id::kCounter); }

}  // namespace

CharacterScene::CharacterScene(std::vector<int32_t> freeze_at) : freeze_at_(std::move(freeze_at)) {}

CharacterScene::~CharacterScene() {
  // Detaches the planes' container from its parent while planes_ still owns it.
  if (planes_) planes_->Container()->Remove();
}

bool CharacterScene::Start(IGJob* root) {
  VelaArchiveSettings places = VelaReadArchiveSettings("config.cfg");
  // Both the picture and the scenario places must be configured, or the tables and pictures cannot
  // be reached.
  if (places.pic.empty() || places.scenario.empty()) {
    std::fprintf(stderr, "vela-scene: no config.cfg with the places of pic and scenario here\n");
    return false;
  }
  VelaApplyArchiveSettings(VelaGetStreamMng(), places);
  VelaGetStreamMng()->SetFolder("scenario", places.scenario);
  table_ = vela_cdb::NewTree();
  global_ = vela_cdb::NewTree();
  VelaLoadNotes notes;
  // A table set without a "stand" node is treated as a failed load, because every page here names
  // stands.
  if (Failed(VelaLoadTables(table_.get(), &notes)) || !table_->FindNode("stand")) {
    std::fprintf(stderr, "vela-scene: the game's tables do not load\n");
    // The loader's notes are CP932 and are converted for the terminal.
    for (const std::string& note : notes) std::fprintf(stderr, "  %s\n", platform::Cp932ToUtf8(note).c_str());
    return false;
  }
  planes_ = std::make_unique<VelaPlanes>();
  planes_->CreatePlanes();
  root->AddChild(planes_->Container(), 0);
  // The loaders hold table_ and global_. Members are destroyed in reverse order of declaration, so
  // loaders_ goes before both trees.
  loaders_ = std::make_unique<VelaTablePlaneLoader>(table_.get(), global_.get());
  for (const char* slot : {"st0", "st1"}) {
    // slot[2] is the digit: st0 goes to -200 and st1 to +200.
    int32_t x = slot[2] == '0' ? -kTwoStandsOffset : kTwoStandsOffset;
    planes_->FindPlane(slot)->SetPos(x, 0, 0);
  }
  BuildSteps();
  // Scene time starts after loading, so loading time does not delay the steps.
  clock_.SetElapsed(0);
  return true;
}

// The demo's café; Nanami (slot 0) and Shiori (slot 1); the first event
// picture.
void CharacterScene::BuildSteps() {
  // The first step is at 0 ms with no fade, so the opening page appears at once.
  steps_.push_back({0, 0, "the cafe: nanami (casual, face 1) and shiori (uniform, face 4)",
                    MakePage(3, 0, {{0, "nanami", "casual", 1}, {1, "shiori", "uniform", 4}})});
  steps_.push_back({4000, 700, "nanami changes her face (3, surprised)",
                    MakePage(3, 0, {{0, "nanami", "casual", 3}, {1, "shiori", "uniform", 4}})});
  steps_.push_back({8000, 700, "nanami changes her clothes (yukata)",
                    MakePage(3, 0, {{0, "nanami", "yukata", 3}, {1, "shiori", "uniform", 4}})});
  steps_.push_back({12000, 1000, "an event picture crosses over them",
                    MakePage(3, 1, {{0, "nanami", "yukata", 3}, {1, "shiori", "uniform", 4}})});
  steps_.push_back(
      {16000, 1000, "the scene comes back", MakePage(3, 0, {{0, "nanami", "yukata", 3}, {1, "shiori", "uniform", 4}})});
}

void CharacterScene::Apply(Step& step) {
  // shown_ is null on the first step, so the whole page is applied. The returned change flags are
  // printed.
  int32_t flags = VelaApplyPlanes(*planes_, *loaders_, step.page.get(), shown_.get(), step.fade);
  std::printf("%6d ms: %s (changes %d, cross-fade %d ms)\n", clock_.Get(), step.what, flags, step.fade);
  // Updated after applying, so the next step is diffed against this page.
  shown_ = step.page;
  PrintBlinks();
  std::fflush(stdout);
}

// When the characters that came in blink, in scene time.
void CharacterScene::PrintBlinks() {
  for (int32_t slot = 0; slot < 2; ++slot) {
    VelaPlane* plane = planes_->FindPlane(slot == 0 ? "st0" : "st1");
    // During a cross-fade the incoming sprite is the new one, so it is the one reported.
    IGSprite* shown = plane->Incoming() ? plane->Incoming() : plane->Current();
    auto* stand = dynamic_cast<VelaStxSprite*>(shown);
    // printed_ holds a reference, so a freed sprite's address cannot be reused and mistaken for
    // the one already reported. Only a changed sprite is reported.
    if (shown == printed_[slot].get()) continue;
    printed_[slot] = shown;
    // A sprite that is not a stand sprite is remembered but not printed.
    if (!stand || !stand->GetStx()) continue;
    std::string blinks;
    int32_t at = clock_.Get();
    // Sums the entry durations from now. Each entry whose part is not 0 marks a blink. Entries
    // {3000, part 0} and {150, part 1} at 4000 ms give a blink at 7000.
    for (const VelaBlinkSchedule::Entry& entry : stand->Schedule().Entries()) {
      if (entry.part != 0) blinks += VelaFormat(" %d", at);
      at += entry.duration;
    }
    std::printf("         st%d: %s, face %d, %s; blinks at%s ms\n", slot, stand->GetStx()->GetName().c_str(),
                stand->GetFace(), stand->GetCloth().c_str(), blinks.empty() ? " (never)" : blinks.c_str());
  }
}

// The application lets its clock go at the end of every frame: a frozen
// scene stops it again before each one.
void CharacterScene::HoldClock() {
  // The counter may be missing. The hold then does nothing.
  if (IGCounter* counter = AppCounter()) counter->SetPaused(1);
}

void CharacterScene::Frame() {
  // While frozen, no step or freeze is checked. Only the clock is held.
  if (frozen_) return HoldClock();
  int32_t now = clock_.Get();
  while (next_step_ < steps_.size() && steps_[next_step_].at <= now) Apply(steps_[next_step_++]);
  // Freeze times are taken in list order, one per frame. A time already passed triggers on the
  // next frame.
  if (next_freeze_ < freeze_at_.size() && freeze_at_[next_freeze_] <= now) {
    std::printf("%6d ms: frozen (space goes on)\n", now);
    std::fflush(stdout);
    ++next_freeze_;
    frozen_ = true;
    HoldClock();
  }
}

// The next Frame no longer calls HoldClock, so the application's end-of-frame release lets the
// clock run again.
void CharacterScene::Resume() { frozen_ = false; }
