/*
 * Runs a game author's debug entry in the game window. Each entry builds a tool view, keeps the
 * game's performer running for its duration, cross-fades from the logo's screen, and then hands
 * the performer to the tool. The script check writes its results to a report stream with its log
 * shown; the debug link hides the log after the fade.
 */
#include "game/author_options.h"

#include "framework/app/frame_host.h"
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
  // Counted reference, so the performer outlives any handoff to the tool while this holder lives.
  ref_ptr<VelaGamePerformer> performer;
  ShownPerformer(VelaScenario& engine, IGFrameHost& host) : performer(new VelaGamePerformer(host, &engine)) {
    performer->Start();
  }
  ~ShownPerformer() { performer->Stop(); }
};

// The screen the logo left comes over to the tool's.
void FadeIn(IGFrameHost& host) {
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kFadeEasing));
  host.FadeAndWait(fade.get(), kFadeMs);
}

void RunScriptCheck(VelaScenario& engine, IGFrameHost& host) {
  VelaGameToolView view(host);
  // Declared after the view, so the performer stops before the view is destroyed.
  ShownPerformer shown(engine, host);
  view.ShowLog("", kVelaScriptCheckLogPriority);
  FadeIn(host);
  ref_ptr<IGStream> report = VelaOpenCheckReport(kVelaCheckReportName, view);
  VelaScriptCheck(engine, view).Run(shown.performer.get(), report.get());
}

void RunDebugLink(VelaScenario& engine, IGFrameHost& host) {
  VelaGameToolView view(host);
  ShownPerformer shown(engine, host);
  view.ShowLog("", kVelaDebugLinkLogPriority);
  FadeIn(host);
  view.HideLog();
  VelaDebugLink(engine, view).Run(shown.performer.get());
}

}  // namespace

void VelaRunDebugEntry(VelaDebugEntry entry, VelaScenario& engine, IGFrameHost& host) {
  switch (entry) {
    case VelaDebugEntry::kScriptCheck:
      RunScriptCheck(engine, host);
      break;
    case VelaDebugEntry::kDebugLink:
      RunDebugLink(engine, host);
      break;
    // Nothing to run: the title loop handles this case.
    case VelaDebugEntry::kNone:
      break;
  }
}
