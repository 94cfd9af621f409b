#include "framework/component/problem_desk.h"

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

bool VelaProblemDesk::Admit(const std::string& title, const std::string& text) {
  Log("[" + title + "] " + text);
  if (!holding_) return true;
  if (!admitted_.insert(title + "\n" + text).second) return false;
  // A file the player was told of is not told of again in other words
  // (the loader that failed on it reports it as well).
  for (const std::string& file : told_files_)
    if (text.find(file) != std::string::npos) return false;
  return true;
}

std::vector<std::string> VelaProblemDesk::TakeHeld() {
  WriteLog();
  std::vector<std::string> taken;
  taken.swap(held_);
  return taken;
}

VelaProblemDesk::FileReport VelaProblemDesk::AdmitFile(const std::string& file, VelaFileTrouble trouble, bool optional,
                                                       const std::string& technical) {
  FileReport report;
  if (!told_files_.insert(file).second) return report;
  report.first = true;
  Log(technical);
  if (optional && trouble == VelaFileTrouble::kMissing) return report;
  report.player_text = PlayerText(file, trouble);
  Log(report.player_text);
  return report;
}

std::string VelaProblemDesk::PlayerText(const std::string& file, VelaFileTrouble trouble) {
  const char* what = trouble == VelaFileTrouble::kMissing ? "が見つかりません" : "が壊れています";
  return "ゲームのファイル " + file + " " + what + "。\nこのファイルなしでゲームを続けます。";
}

void VelaProblemDesk::Log(const std::string& line) {
  // Without a log nothing is kept; a run that goes wrong on every frame
  // keeps a bounded log.
  if (log_path_.empty() || log_lines_.size() > kLogLimit) return;
  log_lines_.push_back(log_lines_.size() < kLogLimit ? line : "...");
}

bool VelaProblemDesk::WriteLog() {
  if (log_path_.empty()) return false;
  if (logged_ == log_lines_.size()) return logged_ > 0;
  std::string text = "# vela " VELA_VERSION ": the problems of this run\n";
  for (const std::string& line : log_lines_) text += platform::Cp932ToUtf8(line) + "\n";
  const size_t slash = log_path_.rfind('/');
  if (slash != std::string::npos && slash > 0) platform::CreateFolders(log_path_.substr(0, slash));
  if (!platform::WriteFileAtomically(log_path_, text)) return false;
  logged_ = log_lines_.size();
  return true;
}
