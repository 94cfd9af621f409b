/*
 * Receives story rows from an outside spreadsheet tool over a local socket and plays them in the
 * engine. VelaDebugLinkReceiver is polled once a frame. It accepts one sender, refuses a peer of
 * another user, gathers bytes until the sender ends, checks them with VelaRefuseLinkBlock and
 * answers the sender with one line. VelaDebugLink::Run opens the receiver, hangs a VelaEngineJob
 * on the root job whose callback is Frame, and loops: wait for a block, then Execute it. Frame and
 * that loop share received_, stop_ and waiting_, and a quit request makes a playing story give way
 * so the loop can take the next block. Guard objects restore the window title, close the socket
 * and remove the job however Run leaves.
 */
#include "scenario/debug_link.h"

#include <cstdlib>
#include <vector>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/jobs/root_job.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scenario/engine_job.h"
#include "scenario/scenario.h"
#include "scenario/story_aside.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"

using namespace vela_cdb;

namespace {

// Lines and Execute split and rejoin on this two-byte break, so a lone LF does not end a line.
constexpr char kCrLf[] = "\r\n";
// Its length without the terminator, sizeof minus 1, is what Execute compares and strips.
constexpr char kExecFrom[] = "exec_from,";
// Name under which ExecuteThis adds the received rows as a scenario file and removes them
// afterwards.
constexpr char kTemporaryFile[] = "tmp";

// The lines of text, each without its "\r\n"; the text after the last
// "\r\n" is the last line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    // With no break left, find gives npos and substr takes the rest, so the last line is pushed
    // before returning. Example: "a\r\nb\r\n" gives "a", "b", "", and Execute relies on that
    // trailing empty line.
    const size_t end = text.find(kCrLf);
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 2);
  }
}

// A whole number, nothing else; false otherwise.
bool ParseNumber(std::string_view text, long* value) {
  // strtol needs a terminated string, hence the copy. An empty text parses as 0 with end at the
  // terminator, so emptiness is checked on its own. Example: "12" gives 12 and true, while "12a"
  // gives false.
  const std::string copy(text);
  char* end = nullptr;
  *value = std::strtol(copy.c_str(), &end, 10);
  return !copy.empty() && *end == '\0';
}

// The message goes behind a "%s" format, so percent signs in it are not read as directives.
void ReportError(const char* message) { ShowError("%s", message); }

// The game's window is on top of the spreadsheet while the rows play,
// and lets go of it however the play ends.
class InFront {
 public:
  // The constructor brings the window to front and the destructor releases it, also when playing
  // throws; copying is deleted so the release happens once.
  explicit InFront(IGScriptToolView& view) : view_(view) { view_.BringToFront(true); }
  ~InFront() { view_.BringToFront(false); }
  InFront(const InFront&) = delete;
  InFront& operator=(const InFront&) = delete;

 private:
  IGScriptToolView& view_;
};

}  // namespace

// ---- the blocks ----------------------------------------------------------------

std::optional<std::string> VelaRefuseLinkBlock(std::string_view bytes) {
  // The checks run in order: a NUL byte, then the begin mark, then an end mark searched only after
  // the begin mark. An end mark placed before the begin therefore does not count, and the first
  // failing check's message is returned.
  if (bytes.find('\0') != std::string_view::npos) return std::string("受信データが壊れています(NUL)");
  const size_t begin = bytes.find(kVelaDebugLinkBegin);
  if (begin == std::string_view::npos) return std::string("受信データに開始の印がありません");
  if (bytes.find(kVelaDebugLinkEnd, begin + sizeof(kVelaDebugLinkBegin) - 1) == std::string_view::npos)
    return std::string("受信データに終了の印がありません");
  return std::nullopt;
}

bool VelaDebugLinkReceiver::Open(const std::string& folder, std::string* error) {
  // Drops any half-read sender from an earlier run before listening anew; the listener's error
  // text goes to error.
  sender_.reset();
  return listener_.Listen(folder, kVelaDebugLinkSocket, error);
}

void VelaDebugLinkReceiver::Close() {
  // The sender is dropped without an answer, then listening stops.
  sender_.reset();
  listener_.Close();
}

std::optional<std::string> VelaDebugLinkReceiver::Poll() {
  // With no sender, Poll tries to accept one; a new sender starts with an empty buffer and its own
  // clock for the timeout.
  if (!sender_) {
    sender_ = listener_.Accept();
    if (!sender_) return std::nullopt;
    bytes_.clear();
    since_ms_ = platform::NowMs();
    uint32_t uid = 0;
    // A peer of another user is refused at once, with its uid when it can be found. Refuse resets
    // sender_, so the next Poll accepts afresh.
    if (!sender_->PeerIsSameUser()) {
      const bool known = sender_->PeerUser(&uid);
      Refuse(known ? VelaFormat("別のユーザーからの送信は受け付けません(uid %u)", uid)
                   : std::string("送り手のユーザーがわかりません"));
      return std::nullopt;
    }
  }
  // ReadAvailable adds what has arrived to bytes_, capped at the block limit. Only kEnd goes on to
  // the checks; every other status returns nothing for this frame.
  switch (sender_->ReadAvailable(&bytes_, kVelaDebugLinkMaxBlock)) {
    case platform::LocalConnection::ReadStatus::kTooLarge:
      Refuse(VelaFormat("受信データが大きすぎます(%zuバイトまで)", kVelaDebugLinkMaxBlock));
      return std::nullopt;
    case platform::LocalConnection::ReadStatus::kError:
      // A read error drops the sender with no answer and no report.
      sender_.reset();
      return std::nullopt;
    case platform::LocalConnection::ReadStatus::kMore:
      // Example: a sender accepted at 1000 ms with its block still unfinished at 6001 ms is
      // refused. Before that point, the next frame reads more.
      if (platform::NowMs() - since_ms_ > kVelaDebugLinkTimeoutMs) Refuse("受信データが途中で止まりました");
      return std::nullopt;
    case platform::LocalConnection::ReadStatus::kEnd:
      break;
  }
  if (std::optional<std::string> refusal = VelaRefuseLinkBlock(bytes_)) {
    Refuse(*refusal);
    return std::nullopt;
  }
  // The sender hears "ok" before the connection is dropped. bytes_ is moved out; the next accept
  // clears it.
  Answer("ok");
  sender_.reset();
  return std::move(bytes_);
}

void VelaDebugLinkReceiver::Refuse(const std::string& message) {
  // The report gets the message with a prefix, and the sender gets "refused: " and the message.
  // The connection is then dropped, so each refusal ends its sender.
  if (report_) report_("VelaDebugLink " + message);
  Answer("refused: " + message);
  sender_.reset();
}

void VelaDebugLinkReceiver::Answer(const std::string& line) {
  // Nothing is written when no sender is connected.
  if (sender_) sender_->WriteAll(line + "\n");
}

// ---- the link ------------------------------------------------------------------------

VelaDebugLink::VelaDebugLink(VelaScenario& engine, IGScriptToolView& view) : engine_(engine), view_(view) {
  // Refusals go to Tell, which shows them in the log only while the link waits.
  receiver_.SetReport([this](const std::string& message) { Tell(message); });
}

VelaDebugLink::~VelaDebugLink() = default;

bool VelaDebugLink::Run(IGPerformer* performer, const std::string& folder) {
  // Clears what an earlier Run left, so an old end key or block does not end or feed this run.
  stop_ = false;
  received_.reset();
  struct Title {
    IGScriptToolView& view;
    std::string kept;
    // Title keeps the old window title and puts it back on any exit, including a failed Open.
    explicit Title(IGScriptToolView& v) : view(v), kept(v.WindowTitle()) { view.SetWindowTitle(kVelaDebugLinkTitle); }
    ~Title() { view.SetWindowTitle(kept); }
  } title(view_);
  std::string error;
  // On failure the error stays up until a key is pressed, and Run returns false; only Title has to
  // unwind.
  if (!receiver_.Open(folder, &error)) {
    view_.ShowLog("デバグリンクを開けません。\n" + error + "\n", kVelaDebugLinkLogPriority);
    view_.WaitForKeyPress();
    view_.HideLog();
    return false;
  }
  // The socket, the watcher and the log go, and the story comes back,
  // however the link ends.
  struct Open {
    VelaDebugLink& link;
    // Open is declared after Title, so it is destroyed first. The socket closes, the job leaves
    // its parent, the log hides and waiting_ is cleared, all before the title comes back.
    ~Open() {
      link.receiver_.Close();
      if (link.job_ && link.job_->HasParent()) link.job_->Remove();
      link.job_ = nullptr;
      link.view_.HideLog();
      link.waiting_ = false;
    }
  } open{*this};
  // Without a frame host or root job no watcher job is added, so nothing in this file calls Frame
  // during the wait.
  IGFrameHost* host = engine_.FrameHost();
  if (IGRootJob* root = host ? host->RootJob() : nullptr) {
    // The job's callback captures this; Open's destructor removes the job when Run ends.
    job_ = ref_ptr<IGJob>(new VelaEngineJob([this] { Frame(); }));
    root->AddChild(job_.get(), 0);
  }
  // Declared after open, the aside is destroyed before Open's guard runs.
  VelaStoryAside aside(engine_);
  for (;;) {
    waiting_ = true;
    view_.ShowLog(kVelaDebugLinkWaiting, kVelaDebugLinkLogPriority);
    while (!received_ && !stop_) view_.Step();
    waiting_ = false;
    view_.HideLog();
    view_.Step();
    if (stop_) break;
    // The block is moved out and received_ emptied before playing. Example: a block that arrives
    // mid-play is stored by Frame and ends the play, and the next round skips the wait and plays
    // it.
    const std::string text = std::move(*received_);
    received_.reset();
    // Clears page state and the quit request Frame queued with this block, so the new play does
    // not end at once.
    engine_.ResetPages();
    engine_.ClearPendingRequest();
    Execute(text, performer);
    // Music left by the played rows is stopped before the next wait.
    view_.StopMusic();
    view_.Step();
  }
  return true;
}

void VelaDebugLink::Frame() {
  // The end key quits any playing story and sets stop_ so Run's loop leaves; the back key only
  // ends the rows playing.
  if (view_.EndKeyReleased(waiting_)) {
    engine_.Request("quit", "");
    stop_ = true;
  } else if (view_.BackKeyReleased()) {
    engine_.Request("quit", "");  // the rows playing end; the link waits again
  }
  // Polling runs every frame whatever the keys did. A new block replaces one not yet taken.
  if (std::optional<std::string> block = receiver_.Poll()) {
    received_ = std::move(block);
    engine_.Request("quit", "");  // a story that plays makes way
  }
}

void VelaDebugLink::Tell(const std::string& message) {
  platform::DebugOutput(message);
  // Debug output always gets the message; the log shows it only while the waiting screen is up.
  if (waiting_) view_.ShowLog("\n" + message, kVelaDebugLinkLogPriority);
}

void VelaDebugLink::Execute(const std::string& text, IGPerformer* performer) {
  // A block must start with the begin mark and a line break. The end mark is not stripped, so it
  // stays as a line after the command.
  const std::string begin = std::string(kVelaDebugLinkBegin) + kCrLf;
  if (text.compare(0, begin.size(), begin) != 0) {
    ReportError("異常データ");
    return;
  }
  // Example: begin mark, "exec_from,ch01,12", end mark gives two lines, and ExecuteFrom gets
  // "ch01,12".
  const std::vector<std::string_view> lines = Lines(std::string_view(text).substr(begin.size()));
  // Lines always returns at least one line, so front() exists.
  const std::string_view command = lines.front();
  if (command == "exec_this" && lines.size() > 1) {
    if (lines.size() < 3 || lines[1] != "begin") {
      ReportError("コマンドエラー(0)");
      return;
    }
    // The rows up to a line "end" that a line break follows.
    std::string rows;
    // Rows are joined again with CRLF. Because i+1 < size, an "end" that is the very last line,
    // with no break after it, is not accepted.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
      if (lines[i] == "end") {
        ExecuteThis(rows, performer);
        return;
      }
      if (i > 2) rows += kCrLf;
      rows += lines[i];
    }
    ReportError("コマンドエラー(1)");
    return;
  }
  // substr clamps, so a command shorter than the prefix simply fails the compare.
  if (command.substr(0, sizeof(kExecFrom) - 1) == kExecFrom && lines.size() > 1) {
    ExecuteFrom(command.substr(sizeof(kExecFrom) - 1), performer);
    return;
  }
  ReportError("異常コマンド");
}

void VelaDebugLink::ExecuteThis(const std::string& rows, IGPerformer* performer) {
  // Tables and the macro-only file list are reloaded before the rows are added as an in-memory
  // file.
  InFront front(view_);
  engine_.LoadTables();
  engine_.ClearFiles();
  engine_.LoadFileList(true);
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  stream->Write(rows.data(), static_cast<uint32_t>(rows.size()));
  // Rewinds so the engine reads the rows from their start.
  stream->Seek(0);
  if (Failed(engine_.AppendFile(stream.get(), kTemporaryFile))) return;  // reported by the engine
  struct Removed {
    VelaScenario& engine;
    ~Removed() { engine.RemoveFile(kTemporaryFile); }
  } removed{engine_};
  // An empty label resets the game without jumping; the row is entered directly below.
  engine_.NewGame("");
  if (Failed(engine_.Interpreter().EnterRow(engine_.Script().FindFileNumber(kTemporaryFile), 1))) {
    ReportError("異常コマンド");  // no row after the header
    return;
  }
  // Names are copied after NewGame, which replaces the local tree and would discard an earlier
  // copy.
  CopyNames();
  engine_.Play(performer);
}

// "FILE,N": the story from the row a spreadsheet shows as row N of FILE
// (the header is row 1). A file that is not loaded and a row outside the
// file are refused before anything is indexed.
void VelaDebugLink::ExecuteFrom(std::string_view place, IGPerformer* performer) {
  // Example: "ch01,12" gives file "ch01" and index 11. A missing comma, a non-number such as "b,3"
  // after the first comma, or a number of 0 or less is refused.
  const size_t comma = place.find(',');
  long number = 0;
  if (comma == std::string_view::npos || !ParseNumber(place.substr(comma + 1), &number) || number <= 0) {
    ReportError("異常コマンド");
    return;
  }
  const std::string name(place.substr(0, comma));
  InFront front(view_);
  engine_.LoadTables();
  engine_.ClearFiles();
  // Loads the full list, not macros only, so the named file can be found.
  engine_.LoadFileList(false);
  engine_.NewGame("");
  CopyNames();
  const int file = engine_.Script().FindFileNumber(name);
  const ScenarioFile* found = engine_.FindFile(file);
  // Spreadsheet row N is index N-1 and must be below RowCount. Example: with 12 rows, N=12 gives
  // 11 and is taken, while N=13 gives 12 and is refused.
  if (!found || number - 1 >= found->RowCount() || Failed(engine_.Interpreter().EnterRow(file, number - 1))) {
    ReportError("異常コマンド");
    return;
  }
  // The page gets the music and background that the rows above would have set before the run
  // starts.
  FindMusicAndBackground(file, static_cast<int>(number - 1));
  engine_.Interpreter().RunFromHere(performer);
}

void VelaDebugLink::FindMusicAndBackground(int file_number, int row) {
  const ScenarioFile* file = engine_.FindFile(file_number);
  IGCDBNode* page = engine_.GetPage();
  bool music = false;
  bool background = false;
  // Walks up from the start row to row 1, never reading row 0, and stops once both values are
  // found. Rows whose seq begins with '*' or '#' are skipped; a row beginning '@' or '&' is read
  // and then ends the walk.
  for (int at = row; at >= 1 && !(music && background); --at) {
    const std::string seq = file->Cell(kColSeq, at);
    const char marker = seq.empty() ? '\0' : seq[0];
    if (marker == '*' || marker == '#') continue;
    if (!music) {
      // The macro-replaced music cell is read as "no,volume". Example: "12,80" gives 12 and 80,
      // and "12" gives volume 0. The background cell is not macro-replaced.
      const std::string cell = engine_.ReplaceTextMacros(file->Cell(kColMusic, at));
      if (!cell.empty()) {
        const size_t comma = cell.find(',');
        WriteLong(page, "music/no", std::atoi(cell.c_str()));
        WriteLong(page, "music/volume", comma == std::string::npos ? 0 : std::atoi(cell.c_str() + comma + 1));
        music = true;
      }
    }
    if (!background) {
      const std::string cell = file->Cell(kColBg, at);
      if (!cell.empty()) {
        WriteLong(page, "plane/bg/no", std::atoi(cell.c_str()));
        background = true;
      }
    }
    if (marker == '@' || marker == '&') break;  // the row's label
  }
}

void VelaDebugLink::CopyNames() {
  // Nothing is copied when the system tree has no namemod node.
  IGCDBNode* names = engine_.GetSystemCDB()->FindNode("namemod");
  if (names) engine_.GetLocalCDB()->GetNode("namemod")->CopyFrom(names);
}
