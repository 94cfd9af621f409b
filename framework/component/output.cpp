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
  // Without a box the text above is the message: it is not written twice.
  if (platform::MessageBoxShows()) platform::ShowMessageBox(title, text, platform::BoxKind::kOk, /*owned=*/true);
}

void VelaDefOutputMng::OutputTagged(const char* tag, const char* text) {
  VelaCriticalSection::Lock lock(section_);
  platform::DebugOutput("[" + std::string(tag) + "]:" + text + "\n");
}

}  // namespace inner

namespace {

void ShowWith(const char* title, const char* format, va_list args) {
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

void ShowFatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowWith("致命的エラー", format, args);
  va_end(args);
  std::exit(-1);
}
