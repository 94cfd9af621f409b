// Fixtures shared by the scenario tests: a temporary game folder opened
// through the resource opener, and a capture of the error output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "platform/message_box.h"
#include "scenario/resource_opener.h"
#include "support/captured_output.h"
#include "support/temp_folder.h"

namespace scenario_test {

// One CSV row; cells holding a comma, quote or line break are quoted.
inline std::string CsvRow(std::initializer_list<std::string_view> cells) {
  std::string row;
  bool first = true;
  for (std::string_view cell : cells) {
    if (!first) row += ',';
    first = false;
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
      row += cell;
      continue;
    }
    row += '"';
    for (char c : cell) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  return row + "\r\n";
}

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.Path();
    std::filesystem::create_directories(root_ / "scenario");
    SetResourceOpener(MakeFolderOpener(root_.string()));
  }
  void TearDown() override { SetResourceOpener({}); }

  // Writes scenario/<name> from rows made with CsvRow.
  void WriteFile(const std::string& name, const std::vector<std::string>& rows) {
    std::ofstream out(root_ / "scenario" / name, std::ios::binary);
    for (const std::string& row : rows) out << row;
  }
  void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(root_ / "scenario" / name, std::ios::binary);
    out << bytes;
  }
  bool HasMessage(std::string_view text) const { return output_.Contains(text); }
  std::string AllMessages() const { return output_.AllTexts(); }

  vela_test::TempFolder folder_;
  vela_test::CapturedOutput output_;
  VelaInterfaceMngScope manager_{VelaRegisterProgramClasses};
  std::filesystem::path root_;
};

}  // namespace scenario_test
