/*
 * Implements the default output handler and the free functions that reach it. Each handler method
 * takes the critical section and writes to the debugger output, then lets the problem desk decide
 * whether a box follows. While holding is on, texts are kept instead of shown, and they appear
 * together in one box when holding ends. The free functions look the handler up through the
 * per-type singleton cache and format their arguments; they do nothing when no handler exists.
 */
#include "framework/component/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "platform/message_box.h"

namespace inner {

void VelaDefOutputMng::Output(const char* text) {
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput(std::string(text) + "\n");
}

void VelaDefOutputMng::Message(const char* title, const char* text) {
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput("[" + std::string(title) + "]:" + text + "\n");
  // The debugger line is written before this check, so a text the desk refuses still reaches the
  // debugger output; only the box is skipped.
  if (!desk_.Admit(title, text)) return;
  if (desk_.Holding()) {
    desk_.Hold(text);
    return;
  }
  ShowBox(title, text);
}

void VelaDefOutputMng::ShowBox(const char* title, const std::string& text) {
  // Without a box the debugger output is the message: it is not written twice.
  if (platform::MessageBoxShows()) platform::ShowMessageBox(title, text, platform::BoxKind::kOk, /*owned=*/true);
}

void VelaDefOutputMng::FileProblem(const char* file, VelaFileTrouble trouble, bool optional, const char* technical) {
  VelaCriticalSection::Lock lock(section_);
  const VelaProblemDesk::FileReport report = desk_.AdmitFile(file, trouble, optional, technical);
  // When first is false nothing is written, not even the technical text.
  if (!report.first) return;
  platform::DebugOutput(std::string(technical) + "\n");
  // With no player text, only the technical line is written, and no box is shown or held.
  if (report.player_text.empty()) return;
  platform::DebugOutput("[[SystemError]]:" + report.player_text + "\n");
  if (desk_.Holding())
    desk_.Hold(report.player_text);
  else
    ShowBox("[SystemError]", report.player_text);
}

void VelaDefOutputMng::SetHolding(bool holding) {
  VelaCriticalSection::Lock lock(section_);
  desk_.SetHolding(holding);
  if (holding) return;
  // What the game did not take is shown now, in one box.
  std::string all;
  // Texts are joined with one blank line between them, so held "a" and "b" appear as a, a blank
  // line, then b; if nothing was held, no box is shown.
  for (const std::string& text : desk_.TakeHeld()) all += (all.empty() ? "" : "\n\n") + text;
  if (!all.empty()) ShowBox("[SystemError]", all);
}

std::vector<std::string> VelaDefOutputMng::TakeHeld() {
  VelaCriticalSection::Lock lock(section_);
  return desk_.TakeHeld();
}

void VelaDefOutputMng::SetLogFile(const char* path) {
  VelaCriticalSection::Lock lock(section_);
  desk_.SetLogFile(path ? path : "");
}

std::string VelaDefOutputMng::WrittenLogFile() {
  VelaCriticalSection::Lock lock(section_);
  // Returns an empty string when the desk does not write the log.
  return desk_.WriteLog() ? desk_.LogFile() : std::string();
}

void VelaDefOutputMng::OutputTagged(const char* tag, const char* text) {
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput("[" + std::string(tag) + "]:" + text + "\n");
}

}  // namespace inner

namespace {

void ShowWith(const char* title, const char* format, va_list args) {
  // The cache is per type, so after the first successful lookup the identifier passed no longer
  // matters.
  IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler);
  if (!handler) return;
  handler->Message(title, VelaFormatV(format, args).c_str());
}

}  // namespace

void ShowSystemError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowWith("[SystemError]", format, args);
  va_end(args);
}

void ShowError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowWith("Error", format, args);
  va_end(args);
}

void DebugLine(const char* format, ...) {
  IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler);
  if (!handler) return;
  va_list args;
  va_start(args, format);
  handler->Output(VelaFormatV(format, args).c_str());
  va_end(args);
}

void ReportFileProblem(const char* file, VelaFileTrouble trouble, bool optional, const char* technical_format, ...) {
  IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler);
  // A null file is dropped before the format arguments are read.
  if (!handler || !file) return;
  va_list args;
  va_start(args, technical_format);
  handler->FileProblem(file, trouble, optional, VelaFormatV(technical_format, args).c_str());
  va_end(args);
}

void VelaHoldMessages(bool hold) {
  if (IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler))
    handler->SetHolding(hold);
}

std::vector<std::string> VelaTakeHeldMessages() {
  IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler);
  // Without a handler the result is an empty list.
  return handler ? handler->TakeHeld() : std::vector<std::string>{};
}

void VelaSetProblemLog(const std::string& path) {
  if (IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler))
    handler->SetLogFile(path.c_str());
}

std::string VelaWrittenProblemLog() {
  IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler);
  return handler ? handler->WrittenLogFile() : std::string();
}

void ShowFatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowWith("致命的エラー", format, args);
  va_end(args);
  // Exits with -1 even when no handler was found and nothing was shown.
  std::exit(-1);
}
