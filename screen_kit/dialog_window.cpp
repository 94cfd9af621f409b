/*
 * Drives a dialog window's effect state frame by frame: SetEffect stores the state and restarts
 * the counter, and OnFrame passes the state and its elapsed milliseconds to the overridable
 * RunEffect. Once RunEffect reports an end, OnFrame clears the state and then calls OnEffectEnded.
 */
#include "screen_kit/dialog_window.h"

#include "platform/message_box.h"
#include "presentation/ease.h"

void VelaDialogWindow::SetEffect(const char* name) {
  if (IsEffectRunning()) platform::DebugOutput("エフェクトの終了を待つ必要があります\n");
  effect_ = name ? name : "";
  counter_.Set(0, counter_.GetTag());
}

void VelaDialogWindow::OnFrame() {
  if (effect_.empty()) return;
  // This is a copy because OnEffectEnded must receive the state after effect_ has already been
  // cleared.
  const std::string state = effect_;
  if (!RunEffect(state, counter_.Get())) return;
  effect_.clear();
  counter_.Set(0, counter_.GetTag());
  OnEffectEnded(state);
}

bool VelaDialogWindow::RunEffect(const std::string& state, int32_t t) { return RunFade(state, t, kOpenMs, kCloseMs); }

bool VelaDialogWindow::RunFade(const std::string& state, int32_t t, int32_t open_ms, int32_t close_ms) {
  if (state == "open") {
    SetAlpha(static_cast<uint8_t>(Ease(kEaseOut, open_ms, t, 0, 255)));
    return t >= open_ms;
  }
  if (state == "close") {
    SetAlpha(static_cast<uint8_t>(Ease(kEaseOut, close_ms, t, 255, 0)));
    return t >= close_ms;
  }
  return true;
}
