/*
 * Formats printf-style messages and hands them to the registered output handler, which shows them
 * in a message box. The default output manager writes each text to the platform debug output as
 * one line, with the tag or title in brackets in front. ShowFatalError ends the process once the
 * handler returns.
 */
#include "framework/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/guids.h"
#include "framework/if_singleton.h"
#include "platform/message_box.h"

namespace inner {

void VelaDefOutputMng::Output(const char* text) {
  // Holds section_ for the whole call, so texts from concurrent callers do not interleave their
  // lines.
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput(std::string(text) + "\n");
}

void VelaDefOutputMng::Message(const char* title, const char* text) {
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput("[" + std::string(title) + "]:" + text + "\n");
  platform::ShowMessageBox(title, text, platform::BoxKind::kOk, /*owned=*/true);
}

void VelaDefOutputMng::OutputTagged(const char* tag, const char* text) {
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput("[" + std::string(tag) + "]:" + text + "\n");
}

}  // namespace inner

namespace {

std::string FormatV(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  // vsnprintf consumes a va_list, so the length is measured on a copy and args stays intact for
  // the real write.
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // An empty result or a formatting error gives an empty string.
  if (length <= 0) return std::string();
  // One extra byte holds vsnprintf's terminator, which resize then drops. For example, "%d" with
  // 42 measures 2, writes into 3 bytes and ends at length 2.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

void ShowWith(const char* title, const char* format, va_list args) {
  IGOutputHandler* handler = VelaIfSingleton<IGOutputHandler>::Get(vela_id::kOutputHandler);
  // With no handler registered, the message is dropped.
  if (!handler) return;
  handler->Message(title, FormatV(format, args).c_str());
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

void ShowFatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowWith("致命的エラー", format, args);
  va_end(args);
  // Runs only after the handler's Message has returned.
  std::exit(-1);
}
