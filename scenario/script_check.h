// The script check: every row of every loaded scenario file run in the
// interpreter's check mode and every page checked by the performer, each
// error written to the report with its row, then every file the definition
// tables name looked for. The report is "debug.txt" in the game; the
// command-line checker keeps it in memory and prints it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/component/ref_ptr.h"
#include "scenario/performer_interface.h"
#include "scenario/script_tool_view.h"
#include "storage/stream.h"

class VelaScenario;

// The name of the report in the game's folder.
inline constexpr char kVelaCheckReportName[] = "debug.txt";
// Where the check's log shows, above everything.
inline constexpr int32_t kVelaScriptCheckLogPriority = 100000;

// The counts of a finished check.
struct VelaScriptCheckCounts {
  int32_t rows = 0;           // rows checked
  int32_t rows_in_error = 0;  // rows with at least one error
  int32_t files = 0;          // files the tables name
  int32_t missing_files = 0;  // of them, files that are not there
};

class VelaScriptCheck {
 public:
  VelaScriptCheck(VelaScenario& engine, IGScriptToolView& view) : engine_(engine), view_(view) {}

  // Runs the check; the report goes to report (nothing is written without
  // one). The engine's page state, call stack and error reporting are put
  // back afterwards, also when the quit exception passes. With wait_for_key
  // the log stays on the screen until a key is pressed. 0.
  int Run(IGPerformer* performer, IGStream* report, bool wait_for_key = true);
  const VelaScriptCheckCounts& Counts() const { return counts_; }

 private:
  void CheckRows(IGPerformer* performer);
  void CheckFiles();
  void Write(const std::string& text);
  void Show(const std::string& text);

  VelaScenario& engine_;
  IGScriptToolView& view_;
  ref_ptr<IGStream> report_;
  VelaScriptCheckCounts counts_;
};

// Opens the report file anew for writing. While that fails, the log says
// so (once) and it is tried again every second, as when a spreadsheet
// program holds it open; when the folder or the file cannot be written at
// all, waiting would not help: the log says so and null is returned.
ref_ptr<IGStream> VelaOpenCheckReport(const char* path, IGScriptToolView& view);
