// The page commands of the effect column and the running objects of the
// continual effects: the part of the performer that carries out what a
// page's "effect/line" nodes say, and keeps, by id, the objects that run
// the page's "effect/continual" effects (sounds, shakes, auto-mutes).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "performer/effect_host.h"
#include "performer/effect_object.h"
#include "storage/cdb.h"

class VelaEffectParams;

class VelaEffectRunner {
 public:
  // How deep "macro" commands may nest (a macro's label may hold one).
  static constexpr int32_t kMaxMacroDepth = 8;

  explicit VelaEffectRunner(IGEffectHost& host);
  // Ends every running object at once.
  ~VelaEffectRunner();
  VelaEffectRunner(const VelaEffectRunner&) = delete;
  VelaEffectRunner& operator=(const VelaEffectRunner&) = delete;

  // Carries out one command line of the page. In check mode only the
  // parameters are checked (and reported). E_FAIL for a missing required
  // parameter or a malformed "s_fade" param. A command nobody knows does
  // nothing and writes a debug line.
  VelaResult ProcessEffectCommand(IGCDBNode* line, IGCDBNode* page, bool check_only);
  // Every command line of the page in order, then the running objects
  // brought in line with the page's continual effects.
  void ApplyPageEffects(IGCDBNode* page);
  // A new object for a continual effect's command; null for commands
  // without one.
  ref_ptr<VelaEffectObject> CreateEffectObject(std::string_view command, bool continual);

  // Some object still owes the page time (the page waits for it).
  bool IsBusy();
  // The end of a page: objects that owe time end at once.
  void FinishBusy();
  // The performer stops: every object ends at once.
  void FinishAll();

  // The command is one the effect column knows (others are passed over).
  static bool IsKnownCommand(std::string_view command) { return Commands().count(command) != 0; }

  VelaEffectObject* Running(std::string_view id) const;
  size_t RunningCount() const { return running_.size(); }

 private:
  using Handler = VelaResult (VelaEffectRunner::*)(const VelaEffectParams&, IGCDBNode* line, IGCDBNode* page,
                                                   bool check_only);
  struct CommandRule {
    Handler run;
    std::vector<const char*> required;
  };
  static const std::map<std::string, CommandRule, std::less<>>& Commands();

  VelaResult Se(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult SeLoop(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult SeStop(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult SeAutoMute(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult Stop(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult Continue(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult Shake(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult SceneFade(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult TextEffect(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult TextSpeed(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult Wait(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult MusicFade(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult VoiceVolume(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult Hide(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);
  VelaResult Macro(const VelaEffectParams& p, IGCDBNode* line, IGCDBNode* page, bool check_only);

  // Brings the running objects in line with the page's continual effects.
  void SyncObjects(IGCDBNode* page);
  // Objects that have ended by themselves leave the map, and their
  // effects the page.
  void Sweep();
  // The object leaves the map and the job tree after Update(none).
  void Release(std::map<std::string, ref_ptr<VelaEffectObject>, std::less<>>::iterator it, IGCDBNode* page);

  IGEffectHost& host_;
  std::map<std::string, ref_ptr<VelaEffectObject>, std::less<>> running_;
  int32_t macro_depth_ = 0;
};
