/*
 * Dispatches the commands of a page's effect column to handlers through a name table, and keeps
 * the running continual effect objects keyed by id. ApplyPageEffects first sweeps finished
 * objects, then runs each effect/line/<n> until the first missing index. SyncObjects then matches
 * running_ against the page's continual-effect children. Carried-over objects get Update,
 * restarted or new ones get a fresh object in the job tree, and absent ones are released. Each
 * handler takes check_only; under it, the handler reads and checks its parameters but changes
 * nothing.
 */
#include "performer/effect_runner.h"

#include <vector>

#include "base/sjis.h"
#include "base/string_format.h"
#include "framework/component/output.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/sound.h"
#include "performer/auto_mute_effect.h"
#include "performer/effect_params.h"
#include "performer/shake_effect.h"
#include "performer/sound_effect.h"
#include "scenario/command_parser.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

using vela_cdb::ReadLong;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

namespace {

constexpr size_t kMacroArgs = 9;

// Children are gathered into held references, and the enumeration is closed before they are used.
std::vector<ref_ptr<IGCDBNode>> ChildrenOf(IGCDBNode* node) {
  std::vector<ref_ptr<IGCDBNode>> children;
  if (!node) return children;
  VelaCDBChildEnum* cursor = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(cursor)) children.emplace_back(child);
  node->EndChildren(cursor);
  return children;
}

// "key=value&key=value": false for a pair without "=" (the last value
// runs to the end of the text).
bool SplitFadeParams(const std::string& text, std::vector<std::pair<std::string, std::string>>* pairs) {
  // Empty text means no pairs and no error.
  if (text.empty()) return true;
  for (const std::string& pair : SplitFields(text, '&')) {
    std::vector<std::string> parts = SplitFields(pair, '=', 2);
    if (parts.size() < 2) return false;
    pairs->emplace_back(parts[0], parts[1]);
  }
  return true;
}

}  // namespace

VelaEffectRunner::VelaEffectRunner(IGEffectHost& host) : host_(host) {}

VelaEffectRunner::~VelaEffectRunner() { FinishAll(); }

const std::map<std::string, VelaEffectRunner::CommandRule, std::less<>>& VelaEffectRunner::Commands() {
  // Each rule pairs a handler with the parameters that must be present; std::less<> lets find take
  // the command string as it is.
  static const std::map<std::string, CommandRule, std::less<>> commands = {
      {"se", {&VelaEffectRunner::Se, {"file"}}},
      {"se_loop", {&VelaEffectRunner::SeLoop, {"file"}}},
      {"se_stop", {&VelaEffectRunner::SeStop, {"id"}}},
      {"se_auto_mute", {&VelaEffectRunner::SeAutoMute, {"target_id", "true_name"}}},
      {"stop", {&VelaEffectRunner::Stop, {"id"}}},
      {"continue", {&VelaEffectRunner::Continue, {"id"}}},
      {"shake", {&VelaEffectRunner::Shake, {}}},
      {"s_fade", {&VelaEffectRunner::SceneFade, {}}},
      {"text_effect", {&VelaEffectRunner::TextEffect, {}}},
      {"text_speed", {&VelaEffectRunner::TextSpeed, {"time"}}},
      {"wait", {&VelaEffectRunner::Wait, {"time"}}},
      {"m_fade", {&VelaEffectRunner::MusicFade, {}}},
      {"voice_volume", {&VelaEffectRunner::VoiceVolume, {}}},
      {"hide", {&VelaEffectRunner::Hide, {}}},
      {"macro", {&VelaEffectRunner::Macro, {"label"}}},
  };
  return commands;
}

VelaResult VelaEffectRunner::ProcessEffectCommand(IGCDBNode* line, IGCDBNode* page, bool check_only) {
  if (!line || !page) return E_FAIL;
  VelaEffectParams params(line, host_.Engine());
  // A command not in the table returns S_OK.
  auto rule = Commands().find(params.Command());
  if (rule == Commands().end()) {
    // Not a command of the effect column: nothing to do, but an author
    // wants to know of a misspelt one.
    if (!params.Command().empty())
      DebugLine("VelaPerformer::ProcessEffectCommand 知らないエフェクトコマンドです(%s)", params.Command().c_str());
    return S_OK;
  }
  bool complete = true;
  // Require runs first for every name, so each missing parameter is reported and not just the
  // first.
  for (const char* name : rule->second.required) complete = params.Require(name) && complete;
  if (!complete) return E_FAIL;
  return (this->*rule->second.run)(params, line, page, check_only);
}

// ---- sounds ---------------------------------------------------------------------

VelaResult VelaEffectRunner::Se(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode*, bool check_only) {
  // fadein and fadeout are read only for their checks and reports; the one-shot path does not use
  // them.
  const int32_t volume = p.Number("vol", "0");
  p.Number("fadein", "0");
  p.Number("fadeout", "700");
  const std::string id = p.Text("id", "");
  if (check_only) return S_OK;
  // With an id, the sound becomes a continual effect that the engine starts from this line node.
  if (!id.empty()) {
    host_.Engine()->StartContinualEffect(id, line);
    return S_OK;
  }
  IGSeMng* sounds = host_.SoundEffects();
  // One-shot sounds are not played without a sound device or at an effective skip level of 3 or
  // more.
  if (!sounds || host_.EffectiveSkipLevel() >= 3) return S_OK;
  uint32_t handle = 0;
  const std::string name = "se/" + p.Text("file", "");
  sounds->Play(name.c_str(), 0, &handle);
  // A handle of 0 means nothing started, so no volume is set.
  if (handle != 0) sounds->SetVolume(handle, volume);
  return S_OK;
}

VelaResult VelaEffectRunner::SeLoop(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode*, bool check_only) {
  p.Number("vol", "0");
  p.Number("fadein", "0");
  p.Number("fadeout", "700");
  if (check_only) return S_OK;
  // Without an id, looping sounds share the id env_se.
  host_.Engine()->StartContinualEffect(p.Text("id", "env_se"), line);
  return S_OK;
}

VelaResult VelaEffectRunner::SeStop(const VelaEffectParams& p, IGCDBNode*, IGCDBNode*, bool check_only) {
  const int32_t fade_out = p.Number("fadeout", "1500");
  if (check_only) return S_OK;
  const std::string id = p.Text("id", "");
  // The fade-out is set on the running object before the engine stops the effect, so the later
  // release fades over that time.
  if (auto* sound = dynamic_cast<VelaSoundEffect*>(Running(id))) sound->SetFadeOut(fade_out);
  host_.Engine()->StopContinualEffect(id);
  return S_OK;
}

VelaResult VelaEffectRunner::SeAutoMute(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode*, bool check_only) {
  if (check_only) return S_OK;
  host_.Engine()->StartContinualEffect(p.Text("id", "se_auto_mute"), line);
  return S_OK;
}

// ---- continual effects ------------------------------------------------------------

VelaResult VelaEffectRunner::Stop(const VelaEffectParams& p, IGCDBNode*, IGCDBNode*, bool check_only) {
  if (!check_only) host_.Engine()->StopContinualEffect(p.Text("id", ""));
  return S_OK;
}

VelaResult VelaEffectRunner::Continue(const VelaEffectParams& p, IGCDBNode*, IGCDBNode*, bool check_only) {
  if (!check_only) host_.Engine()->ContinueEffect(p.Text("id", ""));
  return S_OK;
}

// With an id the shake is continual; without one it runs here, frame by
// frame, until it has finished.
VelaResult VelaEffectRunner::Shake(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only) {
  // The settings are read only for their reports; the result is discarded.
  VelaReadShakeSettings(line, host_.Engine());  // reports malformed parameters
  const std::string id = p.Text("id", "");
  if (check_only) return S_OK;
  if (!id.empty()) {
    host_.Engine()->StartContinualEffect(id, line);
    return S_OK;
  }
  // This shake is not continual and never enters running_.
  ref_ptr<VelaEffectObject> shake = CreateEffectObject("shake", false);
  host_.AddEffectJob(shake.get());
  shake->Update(line, page);
  // Without a job tree to run it (a story played without a screen), the
  // shake is run here, a frame at a time; a host whose steps run no frames
  // would never let it end.
  const bool in_tree = shake->HasParent();
  if (!in_tree && !host_.CanWait()) shake->Finish();
  while (!shake->IsFinished()) {
    host_.Step();
    if (!in_tree) shake->OnFrame();
  }
  // Once finished, a shake that ran in the job tree is taken out of it.
  if (in_tree) shake->Remove();
  return S_OK;
}

// ---- page settings ----------------------------------------------------------------

VelaResult VelaEffectRunner::SceneFade(const VelaEffectParams& p, IGCDBNode*, IGCDBNode* page, bool check_only) {
  const int32_t time = p.Number("time", "700");
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::string param = p.Text("param", "");
  // A malformed param fails the command even under check_only, before anything is written.
  if (!SplitFadeParams(param, &pairs)) {
    host_.Engine()->ReportScriptError("パラメータ解析エラー");
    ShowError("パラメータ解析エラー(%s :&s)", param.c_str());
    return E_FAIL;
  }
  if (check_only) return S_OK;
  WriteString(page, vela_page_key::kSceneFadeType, p.Text("type", "cross"));
  WriteLong(page, vela_page_key::kSceneFadeTime, time);
  WriteLong(page, vela_page_key::kSceneFadeReload, 1);
  const bool no_wait = p.Text("nw", "false") == "true";
  const bool wait = p.Text("wa", "false") == "true";
  // The value is 0 only when wa is "true" and nw is not; with neither given, the fade does not
  // wait.
  WriteLong(page, vela_page_key::kSceneFadeNonWait, no_wait ? 1 : (wait ? 0 : 1));
  // Each pair is stored under the scene-fade parameter prefix joined to its key.
  for (const auto& [key, value] : pairs) WriteString(page, vela_page_key::kSceneFadeParam + key, value);
  return S_OK;
}

VelaResult VelaEffectRunner::TextEffect(const VelaEffectParams& p, IGCDBNode*, IGCDBNode* page, bool check_only) {
  const int32_t time = p.Number("time", "150");
  if (check_only) return S_OK;
  WriteString(page, vela_page_key::kTextEffectName, p.Text("type", "fade"));
  WriteLong(page, vela_page_key::kTextEffectTime, time);
  return S_OK;
}

VelaResult VelaEffectRunner::TextSpeed(const VelaEffectParams& p, IGCDBNode*, IGCDBNode* page, bool check_only) {
  // The empty default is never used, because time is required.
  const int32_t time = p.Number("time", "");
  if (!check_only) WriteLong(page, vela_page_key::kTextSpeedTime, time);
  return S_OK;
}

VelaResult VelaEffectRunner::MusicFade(const VelaEffectParams& p, IGCDBNode*, IGCDBNode* page, bool check_only) {
  const int32_t fade_in = p.Number("fadein", "0");
  const int32_t fade_out = p.Number("fadeout", "700");
  const int32_t volume_time = p.Number("voltime", "0");
  if (check_only) return S_OK;
  WriteLong(page, vela_page_key::kMusicFadeIn, fade_in);
  WriteLong(page, vela_page_key::kMusicFadeOut, fade_out);
  WriteLong(page, vela_page_key::kMusicVolumeChange, volume_time);
  return S_OK;
}

VelaResult VelaEffectRunner::VoiceVolume(const VelaEffectParams& p, IGCDBNode*, IGCDBNode* page, bool check_only) {
  const int32_t volume = p.Number("vol", "0");
  if (!check_only) WriteLong(page, vela_page_key::kVoiceVolume, volume);
  return S_OK;
}

VelaResult VelaEffectRunner::Hide(const VelaEffectParams&, IGCDBNode*, IGCDBNode* page, bool check_only) {
  if (!check_only) WriteLong(page, vela_page_key::kWindowHide, 1);
  return S_OK;
}

// ---- waits and macros -------------------------------------------------------------

VelaResult VelaEffectRunner::Wait(const VelaEffectParams& p, IGCDBNode*, IGCDBNode*, bool check_only) {
  const int32_t time = p.Number("time", "");
  if (check_only) return S_OK;
  // The comparison ignores case; any value other than "true" makes the wait unskippable.
  const bool skippable = vela_sjis::EqualsNoCase(p.Text("skip", "true"), "true");
  VelaTimeCounter clock;
  // One step always runs, even for a time of 0 or less.
  host_.Step();
  while (clock.Get() < time) {
    // Skipping the page above level 1 ends the wait early.
    if (skippable && host_.PageSkipLevel() > 1) break;
    host_.Step();
  }
  return S_OK;
}

// The label runs as a nested story around the page: it starts from the
// page before this one, and what it leaves on screen becomes the page
// before this one.
VelaResult VelaEffectRunner::Macro(const VelaEffectParams& p, IGCDBNode*, IGCDBNode* page, bool check_only) {
  if (check_only) return S_OK;
  VelaScenario* engine = host_.Engine();
  const std::string label = p.Text("label", "");
  // The depth limit stops macros that call each other from nesting without end.
  if (macro_depth_ >= kMaxMacroDepth) {
    engine->ReportScriptError(VelaFormat("macroの入れ子が深すぎます(%s)", label.c_str()));
    return E_FAIL;
  }
  // The counter goes up here and back down on every return from this method.
  struct Depth {
    int32_t& depth;
    explicit Depth(int32_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(macro_depth_);
  std::vector<std::string> args = SplitFields(p.Text("param", ""), ',', kMacroArgs);
  ref_ptr<IGCDBNode> current(page);
  // A copy of the page as it stands before the label runs, used to restore it.
  ref_ptr<IGCDBNode> kept = vela_cdb::CopyTree(page);
  // The page node itself comes back with its content, so that whoever
  // holds it (the performer) sees the restored page.
  struct Restore {
    VelaScenario* engine;
    IGCDBNode* page;
    IGCDBNode* kept;
    // Runs after CallLabel returns. What the label left becomes the previous page, as a copy; then
    // the page node gets its kept content back and is set as the engine's page again.
    ~Restore() {
      engine->SetPreviousPage(vela_cdb::CopyTree(engine->GetPage()));
      page->CopyFrom(kept);
      engine->SetPage(ref_ptr<IGCDBNode>(page));
    }
  } restore{engine, current.get(), kept.get()};
  // The label starts on a copy of the previous page, so the stored previous page itself stays as
  // it was.
  engine->SetPage(vela_cdb::CopyTree(engine->GetPreviousPage()));
  engine->CallLabel(nullptr, label, args);
  return S_OK;
}

// ---- the running objects ------------------------------------------------------------

ref_ptr<VelaEffectObject> VelaEffectRunner::CreateEffectObject(std::string_view command, bool continual) {
  // Unknown commands give null, which SyncObjects skips.
  if (command == "se" || command == "se_loop")
    return ref_ptr<VelaEffectObject>(new VelaSoundEffect(host_.SoundEffects(), command == "se_loop"));
  if (command == "shake") return ref_ptr<VelaEffectObject>(new VelaShakeEffect(host_, continual));
  if (command == "se_auto_mute") {
    // Each call looks the id up in running_ afresh, so it finds whichever object holds the id at
    // the time, including one started again.
    auto lookup = [this](std::string_view id) { return dynamic_cast<VelaSoundEffect*>(Running(id)); };
    return ref_ptr<VelaEffectObject>(new VelaAutoMuteEffect(lookup));
  }
  return nullptr;
}

VelaEffectObject* VelaEffectRunner::Running(std::string_view id) const {
  auto it = running_.find(id);
  return it == running_.end() ? nullptr : it->second.get();
}

void VelaEffectRunner::ApplyPageEffects(IGCDBNode* page) {
  if (!page) return;
  // Holds a reference so that the page stays alive while its commands run.
  ref_ptr<IGCDBNode> held(page);
  Sweep();
  for (int n = 0;; ++n) {
    // Lines are numbered from 0 in sequence; the first gap ends the scan.
    ref_ptr<IGCDBNode> line(page->FindNode(VelaFormat("effect/line/%d", n)));
    if (!line) break;
    ProcessEffectCommand(line.get(), page, false);
  }
  SyncObjects(page);
}

void VelaEffectRunner::Release(std::map<std::string, ref_ptr<VelaEffectObject>, std::less<>>::iterator it,
                               IGCDBNode* page) {
  // The local reference keeps the object alive after the erase, so that Update and Remove act on a
  // live object.
  ref_ptr<VelaEffectObject> object = it->second;
  running_.erase(it);
  object->Update(nullptr, page);
  object->Remove();
}

void VelaEffectRunner::SyncObjects(IGCDBNode* page) {
  IGCDBNode* continual = page->FindNode(vela_page_key::kEffectContinual);
  std::map<std::string, bool, std::less<>> present;
  for (const ref_ptr<IGCDBNode>& node : ChildrenOf(continual)) {
    const std::string id = node->GetName();
    present[id] = true;
    auto it = running_.find(id);
    // A nonzero lifetime means the effect carried over from an earlier page; a lifetime of 0 with
    // an object already running means it was started again.
    if (it != running_.end() && ReadLong(node.get(), "sys/lifetime") != 0) {
      it->second->Update(node.get(), page);
      continue;
    }
    // Started again on this page: the old object makes way.
    if (it != running_.end()) Release(it, page);
    ref_ptr<VelaEffectObject> object = CreateEffectObject(vela_cdb::ReadString(node.get(), "command"), true);
    if (!object) continue;
    host_.AddEffectJob(object.get());
    running_[id] = object;
    object->Update(node.get(), page);
  }
  // The next iterator is taken before Release erases the current entry.
  for (auto it = running_.begin(); it != running_.end();) {
    auto next = std::next(it);
    if (!present.count(it->first)) Release(it, page);
    it = next;
  }
}

void VelaEffectRunner::Sweep() {
  for (auto it = running_.begin(); it != running_.end();) {
    auto next = std::next(it);
    if (it->second->IsFinished()) {
      // A finished object has its effect stopped in the engine too, then leaves the job tree and
      // the map.
      host_.Engine()->StopContinualEffect(it->first);
      it->second->Remove();
      running_.erase(it);
    }
    it = next;
  }
}

bool VelaEffectRunner::IsBusy() {
  // Sweeping first keeps finished objects from counting as busy.
  Sweep();
  for (const auto& [id, object] : running_)
    if (object->IsBusy()) return true;
  return false;
}

void VelaEffectRunner::FinishBusy() {
  // Only busy objects are ended at once; the Sweep after it removes them.
  for (const auto& [id, object] : running_)
    if (object->IsBusy()) object->Finish();
  Sweep();
}

void VelaEffectRunner::FinishAll() {
  // Finish ends each object at once, so sounds stop without the fade that Update with no node
  // would give, and the engine is not told to stop them.
  for (const auto& [id, object] : running_) {
    object->Finish();
    object->Remove();
  }
  running_.clear();
}
