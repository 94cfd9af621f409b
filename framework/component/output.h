// The output handler and the error-reporting functions built on it.
#pragma once

#include <string>
#include <vector>

#include "framework/component/critical_section.h"
#include "framework/component/problem_desk.h"
#include "framework/component/unknown.h"

class IGOutputHandler : public IUnknown {
 public:
  // Writes the text and a line end to the debugger output.
  virtual void Output(const char* text) = 0;
  // Writes "[title]:text" and shows a box with an OK button.
  virtual void Message(const char* title, const char* text) = 0;
  // Writes "[tag]:text".
  virtual void OutputTagged(const char* tag, const char* text) = 0;
  // A file of the game that is missing or damaged (ReportFileProblem).
  virtual void FileProblem(const char* file, VelaFileTrouble trouble, bool optional, const char* technical) = 0;
  // Holding messages for the game's own window (VelaHoldMessages).
  virtual void SetHolding(bool holding) = 0;
  virtual std::vector<std::string> TakeHeld() = 0;
  virtual void SetLogFile(const char* path) = 0;
  virtual std::string WrittenLogFile() = 0;
};

namespace inner {
class VelaDefOutputMng final : public VelaTracked<IGOutputHandler> {
 public:
  void Output(const char* text) override;
  void Message(const char* title, const char* text) override;
  void OutputTagged(const char* tag, const char* text) override;
  void FileProblem(const char* file, VelaFileTrouble trouble, bool optional, const char* technical) override;
  void SetHolding(bool holding) override;
  std::vector<std::string> TakeHeld() override;
  void SetLogFile(const char* path) override;
  std::string WrittenLogFile() override;

 private:
  void ShowBox(const char* title, const std::string& text);

  VelaCriticalSection section_;
  VelaProblemDesk desk_;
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

// A file of the game (its logical name) that is missing or damaged, told
// once per file: the technical line (printf-style) goes to the debugger
// output and the log; the player is told in their terms which file is
// missing or damaged and that the game goes on without it. An optional
// file (voices, sound effects, music) that is missing is not shown to the
// player: the debugger output alone says so.
void ReportFileProblem(const char* file, VelaFileTrouble trouble, bool optional, const char* technical_format, ...)
    __attribute__((format(printf, 4, 5)));

// The game shows its problems in its own window: while it holds messages,
// ShowSystemError, ShowError and the files the player is told of wait until
// it takes them (once a frame), and each is told once. Ending the hold
// shows what is still held at once, in one box.
void VelaHoldMessages(bool hold);
std::vector<std::string> VelaTakeHeldMessages();
// Where the run's problems are written (see VelaProblemDesk).
void VelaSetProblemLog(const std::string& path);
// The log's path when it holds every problem so far; "" otherwise.
std::string VelaWrittenProblemLog();
