// What the script tools (the script check and the debug link) need of the
// running program besides the engine: their log on the screen, frames, the
// keys, the window and the music. The game gives its window's; the
// command-line checker gives one without a screen that never waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class IGScriptToolView {
 public:
  virtual ~IGScriptToolView() = default;

  // Adds text to the log on the screen, which is made when first needed,
  // in the root job at this priority.
  virtual void ShowLog(std::string_view text, int32_t priority) = 0;
  // Takes the log off the screen; the next ShowLog starts an empty one.
  virtual void HideLog() = 0;

  // One frame; frames for ms milliseconds.
  virtual void Step() = 0;
  virtual void Wait(int32_t ms) = 0;
  // Frames while any key or button is held, then until one is pressed.
  virtual void WaitForKeyPress() = 0;

  // The window: its title, and bringing it to the front (on top of the
  // others while topmost is set).
  virtual std::string WindowTitle() = 0;
  virtual void SetWindowTitle(std::string_view title) = 0;
  virtual void BringToFront(bool topmost) = 0;
  // The debug link's keys, let go this frame: the one that ends the link
  // (Backspace; Escape too while the link waits, as its waiting text says),
  // and the one that ends the rows playing and goes back to waiting (the
  // middle button).
  virtual bool EndKeyReleased(bool waiting) = 0;
  virtual bool BackKeyReleased() = 0;
  // The music stops at once.
  virtual void StopMusic() = 0;
};
