/*
 * Runs the message history as a modal screen over the story. VelaShowHistory opens a
 * HistoryScreen, which hides the story widgets and adds a VelaHistoryJob with a veil and the
 * optional controls, then fades in. It then steps the host until the job reports closing,
 * replaying each entry's pictures on the way, and fades back out. The controls and the job share
 * state only through the local tree: the controls write input values and read enable values that
 * the job writes. VelaHistoryVoices plays an entry's voice pieces one after another.
 */
#include "screens/history_screen.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade.h"
#include "scenario/command_parser.h"
#include "screens/history_controls.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;

namespace {

constexpr char kEnabled[] = "enable";
constexpr char kVoiceSeparator = '|';

// The four values the controls write.
constexpr const char* kInputs[] = {vela_local_key::kHistoryInputPrev, vela_local_key::kHistoryInputPlay,
                                   vela_local_key::kHistoryInputNext, vela_local_key::kHistoryInputStop};

// A value the controls wrote: true once, and set back to 0.
bool TakeInput(IGCDBNode* local, const char* key) {
  // Only a value of exactly 1 is taken and cleared; any other value is left as it is.
  if (ReadLong(local, key) != 1) return false;
  WriteLong(local, key, 0);
  return true;
}

// How far the first of the codes triggered this frame moves: one entry,
// two once it has been held for more than a second; 0 when none fired.
int32_t StepOf(IGInput* input, std::initializer_list<uint32_t> codes) {
  if (!input) return 0;
  for (uint32_t code : codes) {
    // The order of codes matters only when several trigger together: the first one's hold time
    // decides.
    if (!(input->GetState(code) & kInputTriggered)) continue;
    // Example: with a key held longer than kDoubleStepHoldMs the step is 2, so each trigger moves
    // past one entry without showing it.
    return input->GetHoldTime(code) > VelaHistoryJob::kDoubleStepHoldMs ? 2 : 1;
  }
  return 0;
}

}  // namespace

// ---- the voices ---------------------------------------------------------------------------

void VelaHistoryVoices::Replay(IGCDBNode* entry) {
  // Any voice still sounding stops at once and the old queue is dropped, also for an entry without
  // a voice.
  stage_.StopVoices(0);
  queue_.clear();
  const std::string voice = ReadString(entry, vela_page_key::kVoice);
  if (voice.empty()) return;
  const std::string true_names = ReadString(entry, vela_page_key::kTrueName);
  const int32_t volume = ReadLong(entry, vela_page_key::kVoiceVolume);
  // Each piece between separators becomes a part played after the one before; pieces that come out
  // empty are skipped.
  for (std::string& files : SplitFields(voice, kVoiceSeparator))
    if (!files.empty()) queue_.push_back(Part{std::move(files), true_names, volume});
}

void VelaHistoryVoices::Frame() {
  if (queue_.empty() || stage_.IsVoicePlaying()) return;
  const Part part = std::move(queue_.front());
  queue_.pop_front();
  // Starts at most one part a frame, and only after the last one has finished.
  stage_.PlayVoice(part.true_names, part.files, part.volume);
}

// ---- the job ------------------------------------------------------------------------------

VelaHistoryJob::VelaHistoryJob(IGCDBNode* history, IGStoryTrees& story, IGHistoryStage& stage, IGInput* input,
                               VelaStoryPictures pictures)
    : history_(history), story_(story), stage_(stage), input_(input), voices_(stage) {
  // "info/num" says how many there are; only entries that are there count.
  const int32_t said = std::max(ReadLong(history, "info/num"), 0);
  while (count_ < said && Entry(count_)) ++count_;
  // Entry 0 is the message of the page on the screen: the history opens on
  // the one before it when there is one.
  index_ = std::clamp(1, 0, std::max(count_ - 1, 0));
  // Example: "info/num" 5 with entries 0, 1 and 3 gives a count of 2, since counting stops at the
  // first gap. With two or more entries the index starts at 1, with fewer at 0.
  window_ = ref_ptr<VelaTextWindow>(new VelaTextWindow(&story, std::move(pictures)));
  window_->ShowWaitCursor(false);
  window_->Open();
  AddChild(window_.get(), kWindowPriority);
  // Enables are written before the first entry is shown, and ShowEntry then writes the voice
  // enable itself.
  WriteEnables();
  ShowEntry(index_);
}

VelaHistoryJob::~VelaHistoryJob() = default;

IGCDBNode* VelaHistoryJob::Local() const { return story_.GetLocalCDB(); }

IGCDBNode* VelaHistoryJob::Config() const {
  IGCDBNode* global = story_.GetGlobalCDB();
  return global ? global->FindNode("config") : nullptr;
}

IGCDBNode* VelaHistoryJob::Entry(int32_t index) const {
  if (!history_ || index < 0) return nullptr;
  // Negative indexes and a null history give no entry; count_ bounds the rest.
  return history_->FindNode(VelaFormat("history/%d", index));
}

void VelaHistoryJob::ShowEntry(int32_t index) {
  IGCDBNode* entry = Entry(index);
  // Texts are cleared even when the entry is missing, which leaves an empty window.
  window_->ClearTexts();
  const bool has_voice = entry && !ReadString(entry, vela_page_key::kVoice).empty();
  if (entry) {
    stage_.WriteMessage(*window_, entry);
    // Automatic replay happens only when the config cell reads exactly "enable".
    if (has_voice && ReadString(Config(), "history/voice_auto_replay") == kEnabled) voices_.Replay(entry);
  }
  WriteLong(Local(), vela_local_key::kHistoryEnableVoice, has_voice ? 1 : 0);
}

// Whether a newer and an older entry exist: with fewer than two entries
// neither does.
void VelaHistoryJob::WriteEnables() {
  // Index 0 is the newest entry, so next means a lower index and prev a higher one. Example: three
  // entries at index 2 enable next but not prev.
  WriteLong(Local(), vela_local_key::kHistoryEnableNext, index_ > 0 ? 1 : 0);
  WriteLong(Local(), vela_local_key::kHistoryEnablePrev, index_ < count_ - 1 ? 1 : 0);
}

void VelaHistoryJob::OnFrame() {
  // Taken before both kinds of move, so Follow redraws once per frame however far the index moved.
  const int32_t before = index_;
  MoveByKeys();
  MoveByControls();
  Follow(before);
  IGCDBNode* local = Local();
  const bool cancel = input_ && (input_->GetState(kActionCancel) & kInputPressed);
  // A stop from the controls and the cancel action both close. TakeInput is evaluated first, so
  // the stop value is cleared even when cancel is pressed.
  if (TakeInput(local, vela_local_key::kHistoryInputStop) || cancel) closing_ = true;
  // Play restarts the current entry's voice from its first part, whatever was playing.
  if (TakeInput(local, vela_local_key::kHistoryInputPlay)) voices_.Replay(CurrentEntry());
  // After a Replay this may start the first part in the same frame.
  voices_.Frame();
}

void VelaHistoryJob::MoveByKeys() {
  const int32_t last = std::max(count_ - 1, 0);
  // Down, right and scroll down go newer, toward index 0; up, left and scroll up go older. Both
  // may apply in one frame, newer first.
  if (int32_t step = StepOf(input_.get(), {kCodeDown, kCodeRight, kActionScrollDown}))
    index_ = std::max(0, index_ - step);
  if (int32_t step = StepOf(input_.get(), {kCodeUp, kCodeLeft, kActionScrollUp}))
    index_ = std::min(last, index_ + step);
}

void VelaHistoryJob::MoveByControls() {
  const int32_t last = std::max(count_ - 1, 0);
  // Each control moves a single entry, clamped to the list.
  if (TakeInput(Local(), vela_local_key::kHistoryInputPrev)) index_ = std::min(last, index_ + 1);
  if (TakeInput(Local(), vela_local_key::kHistoryInputNext)) index_ = std::max(0, index_ - 1);
}

void VelaHistoryJob::Follow(int32_t before) {
  // Without a move nothing is redrawn and a playing voice goes on.
  if (index_ == before) return;
  WriteEnables();
  ShowEntry(index_);
}

// ---- the screen ---------------------------------------------------------------------------

namespace {

class HistoryScreen {
 public:
  HistoryScreen(IGFrameHost& host, IGCDBNode* history, IGStoryTrees& story, IGHistoryStage& stage,
                VelaStoryPictures pictures)
      : host_(host), history_(history), story_(story), stage_(stage), pictures_(std::move(pictures)) {}
  // Leave also runs here, so a quit thrown out of any host step still takes the parts away and
  // restores the page.
  ~HistoryScreen() { Leave(); }

  void Open();
  void Browse();
  void Close();

 private:
  void ReplayPictures(IGCDBNode* entry, IGCDBNode* shown);
  void Fade(int32_t ms);
  void MoveJob(int32_t priority);
  void ClearInputs();
  // Takes the screen's parts away and gives the page back what it had,
  // without a frame: the end of Close, and what a quit leaves.
  void Leave();
  IGCDBNode* Local() const { return story_.GetLocalCDB(); }
  IGCDBNode* Config() const {
    IGCDBNode* global = story_.GetGlobalCDB();
    return global ? global->FindNode("config") : nullptr;
  }

  IGFrameHost& host_;
  IGCDBNode* history_;
  IGStoryTrees& story_;
  IGHistoryStage& stage_;
  VelaStoryPictures pictures_;
  ref_ptr<VelaHistoryJob> job_;
  ref_ptr<IGSpriteBg> veil_;
  ref_ptr<VelaHistoryControls> controls_;
  bool widgets_hidden_ = false;
  // Guards Leave, so Close and the destructor restore only once.
  bool left_ = false;
};

void HistoryScreen::ClearInputs() {
  // All four input values are zeroed so no click carries over from before or after the history.
  for (const char* key : kInputs) WriteLong(Local(), key, 0);
}

void HistoryScreen::Fade(int32_t ms) {
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kEaseSineInOut));
  host_.FadeAndWait(fade.get(), ms);
}

// Out of the tree and back at another priority.
void HistoryScreen::MoveJob(int32_t priority) {
  IGRootJob* root = host_.RootJob();
  if (!job_ || !root) return;
  // Removed first so it is not added a second time, then added at the new priority.
  if (job_->HasParent()) job_->Remove();
  root->AddChild(job_.get(), priority);
}

void HistoryScreen::Open() {
  // Marked active before anything else; Close clears the mark after its fade.
  WriteLong(Local(), vela_local_key::kHistoryActive, 1);
  ClearInputs();
  host_.Step();
  // The screen is kept before the widgets go and the job and veil come, so the fade below starts
  // from the page as it was.
  host_.KeepScreen();
  host_.Step();
  host_.Step();
  stage_.HideStoryWidgets();
  widgets_hidden_ = true;
  IGRootJob* root = host_.RootJob();
  job_ = ref_ptr<VelaHistoryJob>(new VelaHistoryJob(history_, story_, stage_, host_.Input(), pictures_));
  // Added at kVelaHistoryPriority for the fade, then raised to the browsing priority once the fade
  // is over.
  root->AddChild(job_.get(), kVelaHistoryPriority);
  // Without the veil's picture or sprite there is no veil.
  if (ref_ptr<IGBg> veil = VelaLoadBg(kVelaHistoryVeilPicture)) {
    veil_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    if (veil_) {
      veil_->SetBg(veil.get());
      root->AddChild(veil_.get(), kVelaHistoryVeilPriority);
    }
  }
  Fade(kVelaHistoryOpenFadeMs);
  MoveJob(kVelaHistoryBrowsingPriority);
  controls_ = ref_ptr<VelaHistoryControls>(new VelaHistoryControls(story_));
  // Without the controls' faces the history still runs, driven by the keys alone.
  if (!controls_->Build()) {
    controls_ = nullptr;
    return;
  }
  job_->AddChild(controls_.get(), kVelaHistoryControlsPriority);
  controls_->SetShown(true);
  controls_->SetTakingInput(true);
}

void HistoryScreen::Browse() {
  // Pictures are replayed only when the config "history/screen_replay" reads "enable".
  const bool replay = ReadString(Config(), "history/screen_replay") == kEnabled;
  IGCDBNode* shown = nullptr;
  bool first = true;
  for (;;) {
    IGCDBNode* entry = job_->CurrentEntry();
    // The first entry's pictures are always replayed; later ones only when PicturesDiffer finds
    // them different from the last shown.
    if (replay && entry && (first || stage_.PicturesDiffer(entry, shown))) {
      ReplayPictures(entry, shown);
      shown = entry;
      first = false;
    }
    // Checked after the replay, so a close during its fade ends the loop at once.
    if (job_->IsClosing()) return;
    host_.Step();
  }
}

// The entry's pictures behind the veil, faded in over the ones shown; the
// controls rest meanwhile. Closing cuts the fade short.
void HistoryScreen::ReplayPictures(IGCDBNode* entry, IGCDBNode* shown) {
  // Input rests so no move lands while the pictures behind are being swapped.
  if (controls_) controls_->SetTakingInput(false);
  host_.Step();
  host_.Step();
  // The current picture is kept before the new ones are shown, for the cross fade to run from it.
  host_.KeepScreen();
  host_.Step();
  stage_.ShowPictures(entry, shown);
  host_.Step();
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kEaseSineInOut));
  host_.StartFade(fade.get(), kVelaHistoryReplayFadeMs);
  while (host_.IsFading()) {
    host_.Step();
    // A close ends the fade at once, then gives input back before leaving the loop.
    if (!job_->IsClosing()) continue;
    host_.EndFade();
    host_.Step();
    host_.Step();
    if (controls_) controls_->SetTakingInput(true);
    host_.Step();
    host_.Step();
    break;
  }
  // Reached on both ways out of the loop, so input is back on at the end.
  if (controls_) controls_->SetTakingInput(true);
  host_.Step();
}

void HistoryScreen::Close() {
  host_.Step();
  // The controls go first, and the job returns to its opening priority, before the screen is kept
  // for the closing fade.
  if (controls_) controls_->SetShown(false);
  MoveJob(kVelaHistoryPriority);
  host_.Step();
  host_.Step();
  host_.KeepScreen();
  host_.Step();
  // Leave runs before the fade, so the fade goes from the history to the restored page.
  Leave();
  Fade(kVelaHistoryCloseFadeMs);
  WriteLong(Local(), vela_local_key::kHistoryActive, 0);
}

void HistoryScreen::Leave() {
  if (left_) return;
  left_ = true;
  if (job_ && job_->HasParent()) job_->Remove();
  if (veil_ && veil_->HasParent()) veil_->Remove();
  // Voices fade out over kVelaHistoryVoiceFadeOutMs instead of cutting off.
  stage_.StopVoices(kVelaHistoryVoiceFadeOutMs);
  stage_.RestorePictures();
  // Widgets are given back only if Open got as far as hiding them.
  if (widgets_hidden_) stage_.RestoreStoryWidgets();
  ClearInputs();
  // A quit passing through leaves no open history behind; Close marks the
  // history closed once its fade is over.
  if (std::uncaught_exceptions() > 0) WriteLong(Local(), vela_local_key::kHistoryActive, 0);
}

}  // namespace

VelaScreenOutcome VelaShowHistory(IGFrameHost& host, IGCDBNode* history, IGStoryTrees& story, IGHistoryStage& stage,
                                  VelaStoryPictures pictures) {
  // Without a root job, or with a host that cannot wait, nothing is shown.
  if (!host.RootJob() || !host.CanWait()) return VelaScreenOutcome::kUnavailable;
  HistoryScreen screen(host, history, story, stage, std::move(pictures));
  screen.Open();
  screen.Browse();
  screen.Close();
  // Returned only after Close has faded back to the page.
  return VelaScreenOutcome::kClosed;
}
