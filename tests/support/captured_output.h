// Message boxes and debugger output captured for a test's life instead of
// shown. Declare it before the interface manager's scope, so that what the
// manager reports when it shuts down (the leak report) is captured too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"

namespace vela_test {

class CapturedOutput {
 public:
  CapturedOutput() {
    platform::SetMessageBoxHook([this](std::string_view title, std::string_view text, platform::BoxKind kind) {
      boxes.push_back(std::string(title) + "|" + std::string(text));
      texts.emplace_back(text);
      return kind == platform::BoxKind::kOkCancel ? answer : platform::BoxAnswer::kOk;
    });
    platform::SetDebugOutputHook([this](std::string_view text) { debug += text; });
  }
  ~CapturedOutput() {
    platform::SetMessageBoxHook(nullptr);
    platform::SetDebugOutputHook(nullptr);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // How many boxes showed exactly this text.
  int Count(std::string_view text) const {
    int count = 0;
    for (const std::string& shown : texts) count += shown == text ? 1 : 0;
    return count;
  }
  // True when a box's text contains part.
  bool Contains(std::string_view part) const {
    for (const std::string& shown : texts)
      if (shown.find(part) != std::string::npos) return true;
    return false;
  }
  // Every text, one per line (for failure messages).
  std::string AllTexts() const {
    std::string all;
    for (const std::string& shown : texts) all += shown + "\n";
    return all;
  }
  void Clear() {
    boxes.clear();
    texts.clear();
    debug.clear();
  }

  std::vector<std::string> boxes;  // "title|text", in order
  std::vector<std::string> texts;  // the texts alone
  std::string debug;               // everything written to the debugger output
  // The answer to OK/Cancel questions.
  platform::BoxAnswer answer = platform::BoxAnswer::kOk;
};

}  // namespace vela_test
