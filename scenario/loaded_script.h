// The loaded script of the story: the scenario files appended so far, in
// file-number order, and the labels of all of them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/component/unknown.h"
#include "scenario/load_notes.h"
#include "scenario/scenario_file.h"
#include "storage/cdb.h"
#include "storage/stream.h"

class VelaLoadedScript {
 public:
  using FileMap = std::map<int, std::shared_ptr<ScenarioFile>>;

  // Parses one scenario file and registers it and its labels.
  VelaResult AppendFile(IGStream* stream, std::string_view name);
  // Removes the file of that name (ignoring case) and its labels.
  VelaResult RemoveFile(std::string_view name);
  // Clears everything, then appends every file the project table lists
  // (its "project/files", or "project/macrofiles" for macro_only). Entries
  // found in neither form are skipped; they and a file that fails are
  // noted (LoadNotes).
  VelaResult LoadFileList(IGCDBNode* tables, bool macro_only);
  // What the last LoadFileList could not load (see load_notes.h).
  const VelaLoadNotes& LoadNotes() const { return notes_; }
  void ClearLoadNotes() { notes_.clear(); }
  // Removes all files and labels; file numbers go on counting.
  void Clear();
  // File numbers start again from 0 (a new engine start).
  void ResetFileCounter() { file_counter_ = 0; }

  const LabelEntry* FindLabel(std::string_view key) const;
  // Every label of every file, by full key (in no order).
  const std::unordered_map<std::string, LabelEntry>& Labels() const { return labels_; }
  // The label a row of a file lies under: the nearest label row at or above
  // it, else the file's own label; null when no such file is loaded.
  const LabelEntry* EnclosingLabel(int file_number, int row) const;
  // The number of the loaded file of that name (ignoring case); -1 when none.
  int FindFileNumber(std::string_view name) const;
  // The file of a number, shared with the frames that run in it; null when
  // no such file is loaded.
  std::shared_ptr<ScenarioFile> File(int number) const;
  const ScenarioFile* FindFile(int number) const { return File(number).get(); }
  int FileCount() const { return static_cast<int>(files_.size()); }
  const FileMap& Files() const { return files_; }
  // Some file has a row after its header that is not an empty row: there
  // is a story to run.
  bool HasRows() const;

 private:
  VelaResult AppendFileFrom(IGStream* stream, std::string_view name, std::string_view source);
  VelaResult RegisterLabels(const std::shared_ptr<ScenarioFile>& file);

  FileMap files_;
  std::unordered_map<std::string, LabelEntry> labels_;
  int file_counter_ = 0;
  VelaLoadNotes notes_;
};
