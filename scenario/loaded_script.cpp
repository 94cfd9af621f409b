/*
 * Reads scenario tables into numbered ScenarioFile entries and keeps every label in one map by
 * key. LoadFileList clears both and passes each project entry to AppendFileFrom, which reads the
 * table, maps header keywords to column roles and requires seq and line. It then adds an implicit
 * "__label_N__" label and the file's own labels. Each label keeps its file's number, which lets
 * RemoveFile drop a file together with its labels and lets EnclosingLabel search within one file.
 */
#include "scenario/loaded_script.h"

#include <cstring>

#include "base/sjis.h"
#include "base/string_format.h"
#include "framework/component/output.h"
#include "scenario/load_notes.h"
#include "scenario/resource_opener.h"
#include "storage/cdb_access.h"

namespace {

// The header keyword of every column role but the stands.
struct Keyword {
  const char* text;
  int role;
};
// Matched against a lowercased header cell, so "%SEQ%" also counts as seq.
constexpr Keyword kKeywords[] = {
    {"%line%", kColLine},
    {"%seq%", kColSeq},
    {"%effect%", kColEffect},
    {"%music%", kColMusic},
    {"%voice%", kColVoice},
    {"%cg%", kColCg},
    {"%bg%", kColBg},
    {"%ov%", kColOv},
    {"%time%", kColTime},
    {"%layer%", kColLayer},
    {"%truename%", kColTrueName},
    {"%name%", kColName},
    {"%pageflag%", kColPageFlag},
    {"%text%", kColText},
    {"%comment%", kColComment},
};

// The role a header cell names, or -1.
int RoleOfKeyword(std::string_view cell) {
  std::string lower = vela_sjis::ToLowerAscii(cell);
  for (const Keyword& keyword : kKeywords)
    if (lower == keyword.text) return keyword.role;
  for (int slot = 0; slot < kStandSlots; ++slot) {
    // Stand columns follow one pattern per slot: "%st1_face%" gives kColStandFace0 + 1.
    if (lower == VelaFormat("%%st%d_name%%", slot)) return kColStandName0 + slot;
    if (lower == VelaFormat("%%st%d_face%%", slot)) return kColStandFace0 + slot;
  }
  return -1;
}

void LoadError(const std::string& text) { ShowError("%s", text.c_str()); }

// Checks only the columns this row itself has.
bool RowHasContent(const VelaCsvRead& table, int row) {
  for (int column = 0; column < table.GetColumnCount(row); ++column)
    if (!table.IsEmpty(column, row)) return true;
  return false;
}

}  // namespace

const LabelEntry* VelaLoadedScript::FindLabel(std::string_view key) const {
  auto it = labels_.find(std::string(key));
  return it == labels_.end() ? nullptr : &it->second;
}

const LabelEntry* VelaLoadedScript::EnclosingLabel(int file_number, int row) const {
  if (!File(file_number)) return nullptr;
  // The file's implicit label is the fallback; any label of the file starting at or before row,
  // and later than the best so far, replaces it.
  const LabelEntry* best = FindLabel(VelaFormat("__label_%d__", file_number));
  for (const auto& [key, label] : labels_) {
    if (label.file != file_number || label.row > row) continue;
    if (!best || label.row > best->row) best = &label;
  }
  return best;
}

int VelaLoadedScript::FindFileNumber(std::string_view name) const {
  for (const auto& [number, file] : files_)
    if (vela_sjis::EqualsNoCase(file->name, name)) return number;
  return -1;
}

std::shared_ptr<ScenarioFile> VelaLoadedScript::File(int number) const {
  auto it = files_.find(number);
  return it == files_.end() ? nullptr : it->second;
}

VelaResult VelaLoadedScript::AppendFile(IGStream* stream, std::string_view name) {
  return AppendFileFrom(stream, name, name);
}

// source names the file in messages ("scenario/main.csv" for a project
// entry main).
VelaResult VelaLoadedScript::AppendFileFrom(IGStream* stream, std::string_view name, std::string_view source) {
  ref_ptr<VelaCsvRead> table(new VelaCsvRead());
  if (!table->ReadStream(stream)) {
    if (table->LastFailure() == VelaCsvRead::Failure::kLfOnly)
      LoadError(VelaLfOnlyMessage(source));
    else
      LoadError("VelaScenario::AppendFile　ストリームが異常です");
    return E_FAIL;
  }
  auto file = std::make_shared<ScenarioFile>();
  file->name.assign(name);
  // Clear leaves file_counter_ as it is, so numbers keep rising from one load to the next.
  file->number = file_counter_++;
  file->table = table;
  // Row 0 is the header. Unknown keywords are ignored, and a repeated keyword keeps its last
  // column.
  for (int column = 0; column < table->GetColumnCount(0); ++column) {
    int role = RoleOfKeyword(table->GetString(column, 0));
    if (role >= 0) file->columns.index[static_cast<size_t>(role)] = column;
  }
  bool complete = true;
  if (!file->columns.Has(kColSeq)) {
    LoadError("seqは必須です");
    complete = false;
  }
  if (!file->columns.Has(kColLine)) {
    LoadError("lineは必須です");
    complete = false;
  }
  // Both missing columns are reported before failing.
  if (!complete) return E_FAIL;

  // The file is stored before its labels are checked, so a file rejected by RegisterLabels remains
  // in files_ with the labels registered so far.
  files_[file->number] = file;
  LabelEntry implicit;
  // This key is what EnclosingLabel falls back on for rows before the first label.
  implicit.major = implicit.key = VelaFormat("__label_%d__", file->number);
  implicit.kind = kLabelMajor;
  implicit.file = file->number;
  labels_.emplace(implicit.key, implicit);
  return RegisterLabels(file);
}

VelaResult VelaLoadedScript::RegisterLabels(const std::shared_ptr<ScenarioFile>& file) {
  std::string major;
  bool in_subroutine = false;
  for (int row = 1; row < file->RowCount(); ++row) {
    std::string seq = file->Cell(kColSeq, row);
    char marker = seq.empty() ? '\0' : seq[0];
    bool line_empty = file->IsLineEmpty(row);
    // '@' starts a major label, '&' a subroutine major and '*' a minor label under the latest
    // major. A label on a row without a line number is reported but still registered.
    if (marker == '@' || marker == '&' || marker == '*') {
      if (line_empty || file->IsContinuation(row))
        LoadError(VelaFormat("行番号行以外でのラベルは不正です [%d]", VelaSpreadsheetRow(row)));
      LabelEntry label;
      std::string name = seq.substr(1);
      if (marker == '*') {
        if (major.empty()) {
          LoadError(VelaFormat("不正な小ラベルです [%s]", seq.c_str()));
          return E_FAIL;
        }
        label.major = major;
        label.minor = seq;
        // "*a" under "intro" gets key "intro.a", while minor keeps the "*".
        label.key = major + "." + name;
        label.kind = in_subroutine ? kLabelSubMinor : kLabelMinor;
      } else {
        major = name;
        // The subroutine state lasts until the next major label, so every minor after an '&' label
        // is a kLabelSubMinor.
        in_subroutine = marker == '&';
        label.major = label.key = name;
        label.kind = in_subroutine ? kLabelSub : kLabelMajor;
      }
      label.row = row;
      label.line = file->CellInt(kColLine, row);
      label.file = file->number;
      // A duplicate key fails the whole file.
      if (!labels_.emplace(label.key, label).second) {
        LoadError(VelaFormat("同名のラベルが存在します[%s]", seq.c_str()));
        return E_FAIL;
      }
    } else if (marker == '#') {
      // '#' rows skip the line-number check below.
      continue;
    } else if (marker != '$' && marker != '\0') {
      LoadError(VelaFormat("シーケンス行に不正な文字列があります。[%s]", seq.c_str()));
      return E_FAIL;
    }
    // A row with any content but no line number fails the load.
    if (line_empty && RowHasContent(*file->table, row)) {
      LoadError(VelaFormat("行番号が指定されていません At #%d (%d)", file->number, VelaSpreadsheetRow(row)));
      return E_FAIL;
    }
  }
  return S_OK;
}

VelaResult VelaLoadedScript::RemoveFile(std::string_view name) {
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (!vela_sjis::EqualsNoCase(it->second->name, name)) continue;
    int number = it->first;
    files_.erase(it);
    // Labels are matched by file number, not by name.
    std::erase_if(labels_, [number](const auto& entry) { return entry.second.file == number; });
    return S_OK;
  }
  return E_FAIL;
}

void VelaLoadedScript::Clear() {
  files_.clear();
  labels_.clear();
}

VelaResult VelaLoadedScript::LoadFileList(IGCDBNode* tables, bool macro_only) {
  Clear();
  notes_.clear();
  const char* list_path = macro_only ? "project/macrofiles" : "project/files";
  IGCDBData* data = tables ? tables->FindData(list_path) : nullptr;
  // Copy the names first: loading may not touch the table, but the array
  // is borrowed.
  std::vector<std::string> names;
  if (data && data->GetType() == kCDBTypeStringArray) {
    auto* list = static_cast<IGCDBDataStringArray*>(data);
    for (int i = 0; i < list->GetCount(); ++i) names.emplace_back(list->GetAt(i));
  }
  // An empty list is only noted; the load still returns S_OK with no files.
  if (names.empty()) notes_.push_back(VelaFormat("_project の %s に読み込むファイルがありません", list_path));
  for (const std::string& entry : names) {
    const std::string base = "scenario/" + entry;
    std::string source = base + ".csv";
    ref_ptr<IGStream> stream = OpenResource(source);
    // The .csv form is preferred; .bcs is tried only when no .csv opens, and source names
    // whichever opened.
    if (!stream) {
      source = base + ".bcs";
      stream = OpenResource(source);
    }
    if (!stream) {
      notes_.push_back(VelaNotFoundNote(base));  // skipped, as a missing file is
      continue;
    }
    VelaResult result = AppendFileFrom(stream.get(), entry, source);
    // The first failing file stops the list; files loaded before it stay.
    if (Failed(result)) {
      notes_.push_back(VelaFailedNote(source));
      return result;
    }
  }
  return S_OK;
}

bool VelaLoadedScript::HasRows() const {
  for (const auto& [number, file] : files_)
    for (int row = 1; row < file->RowCount(); ++row)
      if (!file->IsLineEmpty(row)) return true;
  return false;
}
