// The script tools' view in the game's window: their log as text over the
// screen, the frame host's frames, input and music, the game's window.
#pragma once

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/sprite.h"
#include "scenario/script_tool_view.h"

class VelaTextSprite;

class VelaGameToolView final : public IGScriptToolView {
 public:
  // The log's place on the 800 x 600 screen.
  static constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;
  static constexpr int32_t kLogLeft = 80, kLogTop = 60, kLogWidth = 640, kLogHeight = 480;

  explicit VelaGameToolView(IGFrameHost& host);
  ~VelaGameToolView() override;
  VelaGameToolView(const VelaGameToolView&) = delete;
  VelaGameToolView& operator=(const VelaGameToolView&) = delete;

  void ShowLog(std::string_view text, int32_t priority) override;
  void HideLog() override;
  void Step() override;
  void Wait(int32_t ms) override;
  void WaitForKeyPress() override;
  std::string WindowTitle() override;
  void SetWindowTitle(std::string_view title) override;
  void BringToFront(bool topmost) override;
  bool EndKeyReleased(bool waiting) override;
  bool BackKeyReleased() override;
  void StopMusic() override;

 private:
  bool Released(uint32_t code) const;

  IGFrameHost& host_;
  ref_ptr<IGSprite> panel_;  // the log's backdrop, its text a child
  ref_ptr<VelaTextSprite> text_;
  std::string log_;
};
