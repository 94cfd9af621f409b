/*
 * Runs the script check over every loaded scenario file. With the story set aside and check mode
 * on, it executes or forms each row, gives each row its own error log, and reports the failing
 * rows. It then checks that the files named by the bg, cg, stand and music table entries open.
 * Progress goes to the view, and details go to an optional report stream, which
 * VelaOpenCheckReport opens with retries.
 */
#include "scenario/script_check.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/string_format.h"
#include "platform/file_system.h"
#include "scenario/resource_opener.h"
#include "scenario/scenario.h"
#include "scenario/story_aside.h"
#include "storage/cdb_access.h"
#include "storage/file_stream.h"
#include "storage/mem_stream.h"

using namespace vela_cdb;

namespace {

// The view steps once per this many checked rows, counted across all files.
constexpr int32_t kRowsPerFrame = 1000;
constexpr int32_t kReportRetryMs = 1000;

// Resizes to the bytes actually read, so a short read leaves no trailing zero bytes.
std::string StreamText(IGStream* stream) {
  std::string text(stream->GetSize(), '\0');
  stream->Seek(0);
  text.resize(stream->Read(text.data(), static_cast<uint32_t>(text.size())));
  return text;
}

// The check's settings, and the performer attached for it, over the story
// set aside; all put back however the check ends.
class Checking {
 public:
  // The aside member is built before the settings change. The destructor detaches the performer,
  // and then the aside member is destroyed.
  Checking(VelaScenario& engine, IGPerformer* performer) : aside_(engine), performer_(performer) {
    engine.SetErrorEcho(false);
    engine.SetCheckMode(true);
    engine.Interpreter().UsePerformer(performer);
    if (performer_) performer_->Attach(&engine);
  }
  ~Checking() {
    if (performer_) performer_->Detach();
  }
  Checking(const Checking&) = delete;
  Checking& operator=(const Checking&) = delete;

 private:
  VelaStoryAside aside_;
  ref_ptr<IGPerformer> performer_;
};

// The children of a table node: by number when every name is one (the
// tables of pictures and music), else by name.
std::vector<IGCDBNode*> SortedEntries(IGCDBNode* node) {
  std::vector<IGCDBNode*> entries;
  if (!node) return entries;
  VelaCDBChildEnum* cursor = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(cursor)) entries.push_back(child);
  node->EndChildren(cursor);
  // Only a whole base-10 name counts as a number: "12" gives 12 and true, while "12a" and "" give
  // false.
  auto number = [](IGCDBNode* entry, long* value) {
    char* end = nullptr;
    *value = std::strtol(entry->GetName(), &end, 10);
    return *entry->GetName() != '\0' && *end == '\0';
  };
  // An empty table passes all_of, so it counts as numbered, which does not matter for zero
  // entries.
  const bool numbered = std::all_of(entries.begin(), entries.end(), [&](IGCDBNode* entry) {
    long value;
    return number(entry, &value);
  });
  // Numbered tables sort by value, so "2" comes before "10"; a sort by name would put "10" first.
  std::sort(entries.begin(), entries.end(), [&](IGCDBNode* a, IGCDBNode* b) {
    if (!numbered) return std::string_view(a->GetName()) < std::string_view(b->GetName());
    long x, y;
    number(a, &x);
    number(b, &y);
    return x < y;
  });
  return entries;
}

// One group of the file check: a definition table and the files its
// entries name.
struct FileKind {
  const char* key;     // the entry's value naming the file
  const char* folder;  // where the file lies
  const char* line;    // the report line of a missing file (entry, file, info)
};
struct FileGroup {
  const char* title;
  const char* table;
  std::vector<FileKind> kinds;
};

const std::vector<FileGroup>& FileGroups() {
  static const std::vector<FileGroup> groups = {
      {"　　ＢＧ", "bg", {{"filename", "pic/", "[ファイルが存在しない]:BG %s:%s:%s\n"}}},
      {"　　ＣＧ",
       "cg",
       {{"filename", "pic/", "[ファイルが存在しない]:CG %s:%s:%s\n"},
        {"thumbnail", "pic/", "[ファイルが存在しない]:Thumbnail %s:%s:%s\n"}}},
      {"　　ＳＴ", "stand", {{"stx", "pic/", "[ファイルが存在しない]:STAND %s:%s:%s\n"}}},
      {"　　音楽", "music", {{"filename", "music/", "[ファイルが存在しない]:MUSIC %s:%s:%s\n"}}},
  };
  return groups;
}

std::string Tally(int32_t errors, int32_t total) {
  return errors == 0 ? std::string("・・・・OK!\n") : VelaFormat("・・・・エラー件数 %d/%d\n", errors, total);
}

}  // namespace

// Checking lives in the inner block, so its settings are undone before report_ is cleared. The
// method returns 0 in every case.
int VelaScriptCheck::Run(IGPerformer* performer, IGStream* report, bool wait_for_key) {
  report_ = report;
  counts_ = VelaScriptCheckCounts();
  {
    Checking checking(engine_, performer);
    Show("スクリプトエラーチェック");
    Write("§スクリプトエラーチェック\r\n");
    view_.Step();
    CheckRows(performer);
    Show(Tally(counts_.rows_in_error, counts_.rows));
    Write("\r\n\r\n§ファイル存在チェック\r\n");
    Show("ファイル存在チェック\n");
    CheckFiles();
    Show("終了\n");
    if (wait_for_key) view_.WaitForKeyPress();
  }
  report_ = nullptr;
  return 0;
}

void VelaScriptCheck::CheckRows(IGPerformer* performer) {
  VelaInterpreter& interpreter = engine_.Interpreter();
  for (const auto& [number, file] : engine_.Script().Files()) {
    interpreter.EnterRow(number, 0);  // the file's own label
    bool in_macro = false;
    // Row 0 is the header row, so checking starts at row 1.
    for (int row = 1; row < file->RowCount(); ++row) {
      // A fresh log for each row: anything written to it while the row runs marks that row as
      // failed.
      ref_ptr<IGStream> log(new VelaMemStream());
      interpreter.SetErrorLog(log.get());
      // Pages are reset so that page state from the previous row cannot affect this one.
      engine_.ResetPages();
      const std::string seq = file->Cell(kColSeq, row);
      const char marker = seq.empty() ? '\0' : seq[0];
      // Rows starting with '@', '&' or '*' open a frame at the row. Other rows move the current
      // frame there and re-enter when the move fails.
      if (marker == '@' || marker == '&' || marker == '*') {
        interpreter.EnterRow(number, row);
      } else if (Failed(interpreter.MoveToRow(row))) {
        interpreter.EnterRow(number, row);  // a command left the frame (the end of its block)
      }
      // Rows between #macro_begin and #macro_end are neither executed nor formed into pages.
      if (marker == '#') {
        if (seq == "#macro_begin") in_macro = true;
        if (seq == "#macro_end") in_macro = false;
      } else if (marker == '$' && !in_macro) {
        interpreter.ExecuteCommand(seq);
      } else if (marker == '\0' && !in_macro && !file->IsLineEmpty(row)) {
        // (A row without a line number is an empty row: never a page.)
        engine_.RotatePage();
        engine_.FormPage(engine_.GetPage(), engine_.GetPage());
        if (performer) performer->CheckPage(&engine_, engine_.GetPage());
      }
      // The log is detached before its size is read, so no later error lands in it.
      interpreter.SetErrorLog(nullptr);
      if (log->GetSize() > 0) {
        ++counts_.rows_in_error;
        // Rows are named as the spreadsheet numbers them, so internal row 5 prints as row 6.
        Write(VelaFormat("■[エラー発生:%8d行目(%s)]\r\n", VelaSpreadsheetRow(row), file->Cell(kColLine, row).c_str()));
        Write(StreamText(log.get()));
      }
      // Because the counter spans all files, the view steps on every 1000th row overall.
      if (++counts_.rows % kRowsPerFrame == 0) view_.Step();
    }
  }
}

void VelaScriptCheck::CheckFiles() {
  IGCDBNode* tables = engine_.GetTableCDB();
  for (const FileGroup& group : FileGroups()) {
    Show(group.title);
    int32_t missing = 0;
    // A group whose table node is absent has no entries and shows OK.
    const std::vector<IGCDBNode*> entries = SortedEntries(tables ? tables->FindNode(group.table) : nullptr);
    for (IGCDBNode* entry : entries) {
      const std::string info = ReadString(entry, "info");
      for (const FileKind& kind : group.kinds) {
        const std::string file = ReadString(entry, kind.key);
        ++counts_.files;
        // The file is looked up as the kind's folder followed by the entry's value.
        if (OpenResource(kind.folder + file)) continue;
        ++missing;
        Write(VelaFormat(kind.line, entry->GetName(), file.c_str(), info.c_str()));
      }
    }
    counts_.missing_files += missing;
    // The missing count, which counts files, is shown against the number of entries.
    Show(Tally(missing, static_cast<int32_t>(entries.size())));
  }
}

void VelaScriptCheck::Write(const std::string& text) {
  // Writes nothing when there is no report, as happens when VelaOpenCheckReport returns null.
  if (report_) report_->Write(text.data(), static_cast<uint32_t>(text.size()));
}

void VelaScriptCheck::Show(const std::string& text) { view_.ShowLog(text, kVelaScriptCheckLogPriority); }

// Retries once per kReportRetryMs until the file opens, and asks the player only once to close it.
// A path that cannot be written at all returns null, so the report goes to the screen only.
ref_ptr<IGStream> VelaOpenCheckReport(const char* path, IGScriptToolView& view) {
  bool told = false;
  for (;;) {
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    if (file->Open(path, "wb")) return file;
    if (!platform::CanWriteFile(VelaDiskPath(path))) {
      view.ShowLog(VelaFormat("%sに書き込めません。報告は画面だけに出します。\n", path), kVelaScriptCheckLogPriority);
      return nullptr;
    }
    if (!told)
      view.ShowLog(VelaFormat("%sがオープンできません。開いている場合は閉じてください。\n", path),
                   kVelaScriptCheckLogPriority);
    told = true;
    view.Wait(kReportRetryMs);
  }
}
