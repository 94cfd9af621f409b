#include "game/author_options.h"

#include "framework/app/scene_transition.h"
#include "game/game_performer.h"
#include "game/script_tool_view.h"
#include "presentation/fades/cross_fade.h"
#include "scenario/debug_link.h"
#include "scenario/scenario.h"
#include "scenario/script_check.h"

namespace {

constexpr int32_t kFadeEasing = 4;
constexpr int32_t kFadeMs = 600;

// The performer shows the story's screen while the tool runs, and stops
// with it, also when the quit exception passes.
struct ShownPerformer {
  ref_ptr<VelaGamePerformer> performer;
  explicit ShownPerformer(VelaScenario& engine) : performer(new VelaGamePerformer(&engine)) { performer->Start(); }
  ~ShownPerformer() { performer->Stop(); }
};

// The screen the logo left comes over to the tool's.
void FadeIn() {
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kFadeEasing));
  FadeAndWait(fade.get(), kFadeMs);
}

void RunScriptCheck(VelaScenario& engine) {
  VelaGameToolView view;
  ShownPerformer shown(engine);
  view.ShowLog("", kVelaScriptCheckLogPriority);
  FadeIn();
  ref_ptr<IGStream> report = VelaOpenCheckReport(kVelaCheckReportName, view);
  VelaScriptCheck(engine, view).Run(shown.performer.get(), report.get());
}

void RunDebugLink(VelaScenario& engine) {
  VelaGameToolView view;
  ShownPerformer shown(engine);
  view.ShowLog("", kVelaDebugLinkLogPriority);
  FadeIn();
  view.HideLog();
  VelaDebugLink(engine, view).Run(shown.performer.get());
}

}  // namespace

void VelaRunDebugEntry(VelaDebugEntry entry, VelaScenario& engine) {
  switch (entry) {
    case VelaDebugEntry::kScriptCheck:
      RunScriptCheck(engine);
      break;
    case VelaDebugEntry::kDebugLink:
      RunDebugLink(engine);
      break;
    case VelaDebugEntry::kNone:
      break;
  }
}
