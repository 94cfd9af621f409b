/*
 * Implements the frame host's helpers on top of its abstract getters: when a getter returns null,
 * each helper does nothing or answers false or null. The file also implements the parts host,
 * whose Step and transition come from its public fields. FadeAndWait is the only helper that
 * drives frames, calling Step until the transition stops fading.
 */
#include "framework/app/frame_host.h"

void IGFrameHost::KeepScreen() {
  if (IGTransition* transition = Transition()) transition->KeepScreen();
}

void IGFrameHost::FadeAndWait(IGFaderPlugin* plugin, int32_t ms) {
  IGTransition* transition = Transition();
  if (!transition) return;
  transition->StartFade(plugin, ms);
  // A host that cannot run frames would spin forever on IsFading, so the fade is finished at once
  // instead.
  if (!CanWait()) {
    transition->EndFade();
    return;
  }
  while (transition->IsFading()) Step();
}

void IGFrameHost::StartFade(IGFaderPlugin* plugin, int32_t ms) {
  if (IGTransition* transition = Transition()) transition->StartFade(plugin, ms);
}

void IGFrameHost::EndFade() {
  if (IGTransition* transition = Transition()) transition->EndFade();
}

bool IGFrameHost::IsFading() const {
  IGTransition* transition = Transition();
  return transition && transition->IsFading();
}

bool IGFrameHost::IsScreenKept() const {
  IGTransition* transition = Transition();
  return transition && transition->IsScreenKept();
}

bool IGFrameHost::AnyPressed() const {
  IGInput* input = Input();
  return input && input->AnyPressed();
}

IGSprite* IGFrameHost::Focus() const {
  IGRootJob* root = RootJob();
  return root ? root->GetFocus() : nullptr;
}

// ---- VelaFrameParts ------------------------------------------------------------------

void VelaFrameParts::Step() {
  // An empty step makes Step do nothing; CanWait then reports false, so waiting helpers end at
  // once instead of looping.
  if (step) step();
}

IGTransition* VelaFrameParts::Transition() const {
  // A transition set directly takes precedence over the display's; with neither, the result is
  // null, which every helper treats as no transition.
  if (transition) return transition.get();
  return display ? display->GetTransition() : nullptr;
}
