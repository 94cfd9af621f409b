// What the output handler keeps of the problems it is told: which files of
// the game were reported missing or damaged (each is told once), the
// messages held for the game to show in its own window, and the log of the
// run's problems. Not locked: the output handler serialises its use.
#pragma once

#include <set>
#include <string>
#include <vector>

enum class VelaFileTrouble { kMissing, kDamaged };

class VelaProblemDesk {
 public:
  // ---- holding -----------------------------------------------------------------
  // While holding, messages wait to be taken (once a frame, by the game)
  // instead of showing at once, and each message, and each file, is told
  // once.
  void SetHolding(bool holding) { holding_ = holding; }
  bool Holding() const { return holding_; }
  // A message of the engine (title and text, as shown): logged, and true
  // when the player is to see it: always when not holding; while holding,
  // only the first time, and not when it names a file already told of.
  bool Admit(const std::string& title, const std::string& text);
  void Hold(std::string text) { held_.push_back(std::move(text)); }
  // The held messages, in order; the log is written.
  std::vector<std::string> TakeHeld();

  // ---- files -------------------------------------------------------------------
  // A file of the game that is missing or damaged: the first report of a
  // file is logged (first), and what the player is to be told of it is
  // player_text ("" for an optional file that is missing). Later reports of
  // the file are neither.
  struct FileReport {
    bool first = false;
    std::string player_text;
  };
  FileReport AdmitFile(const std::string& file, VelaFileTrouble trouble, bool optional, const std::string& technical);
  // The player's words for it: which file, what is wrong, and that the
  // game goes on without it.
  static std::string PlayerText(const std::string& file, VelaFileTrouble trouble);

  // ---- the log -----------------------------------------------------------------
  // Where the run's problems are written (UTF-8; the file is replaced at
  // the run's first problem, so it holds this run's). "" writes none.
  void SetLogFile(std::string path) { log_path_ = std::move(path); }
  const std::string& LogFile() const { return log_path_; }
  // True when the log holds every problem so far (false without a log
  // file, or when it could not be written).
  bool WriteLog();
  // Lines of the log, CP932.
  const std::vector<std::string>& LogLines() const { return log_lines_; }

 private:
  static constexpr size_t kLogLimit = 5000;

  void Log(const std::string& line);

  bool holding_ = false;
  std::vector<std::string> held_;
  std::set<std::string> admitted_;
  std::set<std::string> told_files_;
  std::string log_path_;
  std::vector<std::string> log_lines_;
  size_t logged_ = 0;  // lines already in the file
};
