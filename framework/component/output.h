// The output handler and the error-reporting functions built on it.
#pragma once

#include "framework/component/critical_section.h"
#include "framework/component/unknown.h"

class IGOutputHandler : public IUnknown {
 public:
  // Writes the text and a line end to the debugger output.
  virtual void Output(const char* text) = 0;
  // Writes "[title]:text" and shows a box with an OK button.
  virtual void Message(const char* title, const char* text) = 0;
  // Writes "[tag]:text".
  virtual void OutputTagged(const char* tag, const char* text) = 0;
};

namespace inner {
class VelaDefOutputMng final : public VelaTracked<IGOutputHandler> {
 public:
  void Output(const char* text) override;
  void Message(const char* title, const char* text) override;
  void OutputTagged(const char* tag, const char* text) override;

 private:
  VelaCriticalSection section_;
};
}  // namespace inner

// printf-style; nothing happens without a registered output handler.
void ShowSystemError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As above, then the process ends with exit code -1, handler or not.
[[noreturn]] void ShowFatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line for the developer on the debugger output (no box): what the program
// passed over that a game's author may want to know of. Nothing happens
// without a registered output handler.
void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
