/*
 * Free versions of the frame host's fade helpers. They find the display singleton on every call
 * and drive frames through the current application rather than through a host. Each does nothing,
 * or answers false, when no display or transition exists.
 */
#include "framework/app/scene_transition.h"

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/display.h"

// Looked up each time (not cached): the display goes with the application.
IGTransition* VelaCurrentTransition() {
  ref_ptr<IGDisplay> display = VelaGetSingleton<IGDisplay>(vela_id::kDisplay);
  return display ? display->GetTransition() : nullptr;
}

void KeepScreen() {
  if (IGTransition* transition = VelaCurrentTransition()) transition->KeepScreen();
}

void StartFadeNoWait(IGFaderPlugin* plugin, int32_t ms) {
  if (IGTransition* transition = VelaCurrentTransition()) transition->StartFade(plugin, ms);
}

void FadeAndWait(IGFaderPlugin* plugin, int32_t ms) {
  IGTransition* transition = VelaCurrentTransition();
  if (!transition) return;
  transition->StartFade(plugin, ms);
  // Without a running application nothing would advance the fade, so it is ended at once. Step may
  // throw VelaAppQuitException once a quit is requested, which leaves the loop below with the fade
  // still running.
  IGApp* app = CurrentApp();
  if (!app) {
    transition->EndFade();
    return;
  }
  while (transition->IsFading()) app->Step();
}

void EndFade() {
  if (IGTransition* transition = VelaCurrentTransition()) transition->EndFade();
}

bool IsFading() {
  IGTransition* transition = VelaCurrentTransition();
  return transition && transition->IsFading();
}
