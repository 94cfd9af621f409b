// The debug link: a spreadsheet tool outside the game sends rows of the
// story, and the game plays them at once, either the rows themselves
// ("exec_this") or the story from a row of a file ("exec_from,FILE,N").
// The blocks arrive on a Unix-domain socket in the game's save folder
// (vela-send writes them); only the game's own user may send.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/job.h"
#include "platform/local_socket.h"
#include "scenario/performer_interface.h"
#include "scenario/script_tool_view.h"

class VelaScenario;

// Where the link listens, from the game's folder.
inline constexpr char kVelaDebugLinkFolder[] = "save/debug_link";
inline constexpr char kVelaDebugLinkSocket[] = "socket";
// The marks a block begins and ends with.
inline constexpr char kVelaDebugLinkBegin[] = "###AVG_DEBUG_EXCEL_DATA_BEGIN###";
inline constexpr char kVelaDebugLinkEnd[] = "###AVG_DEBUG_EXCEL_DATA_END###";
// The largest block taken.
inline constexpr size_t kVelaDebugLinkMaxBlock = 1 << 20;
// How long a sender may take to send its block.
inline constexpr uint32_t kVelaDebugLinkTimeoutMs = 5000;
// The window's title while the link runs (the spreadsheet tool finds the
// game's window by it).
inline constexpr char kVelaDebugLinkTitle[] = "VelaScenarioTest";
inline constexpr int32_t kVelaDebugLinkLogPriority = 10000;
// What the link shows while it waits.
inline constexpr char kVelaDebugLinkWaiting[] =
    "デバグ情報待ちうけ中です。\nESCで終了します。\n \n中ボタンで、待ち受け画面に戻ります";

// Why the bytes are not a block the link takes (the begin mark, later the
// end mark, no NUL byte); nothing when they are.
std::optional<std::string> VelaRefuseLinkBlock(std::string_view bytes);

// Takes blocks from the socket, one sender at a time. Each sender gets one
// line back: "ok", or "refused: " and why. A sender of another user, a
// block too large, damaged or not finished in time is refused; the game
// goes on.
class VelaDebugLinkReceiver {
 public:
  using Report = std::function<void(const std::string& message)>;

  bool Open(const std::string& folder, std::string* error);
  void Close();
  // Once a frame: a block that arrived whole, or nothing.
  std::optional<std::string> Poll();
  // Where refusals are told (besides the sender).
  void SetReport(Report report) { report_ = std::move(report); }
  const std::string& Path() const { return listener_.Path(); }

 private:
  void Refuse(const std::string& message);
  void Answer(const std::string& line);

  platform::LocalListener listener_;
  std::unique_ptr<platform::LocalConnection> sender_;
  std::string bytes_;
  uint32_t since_ms_ = 0;
  Report report_;
};

class VelaDebugLink {
 public:
  VelaDebugLink(VelaScenario& engine, IGScriptToolView& view);
  ~VelaDebugLink();
  VelaDebugLink(const VelaDebugLink&) = delete;
  VelaDebugLink& operator=(const VelaDebugLink&) = delete;

  // Listens in the folder and plays what arrives until the end key. The
  // window's title, the socket, the link's job, the engine's call stack,
  // page state and error log are put back also when the quit exception
  // passes. False when the socket cannot be opened (the log says why).
  bool Run(IGPerformer* performer, const std::string& folder = kVelaDebugLinkFolder);

  // The watcher's work of every frame (the link's job does it): the keys,
  // and the socket.
  void Frame();
  // Plays one received block.
  void Execute(const std::string& text, IGPerformer* performer);
  bool Stopped() const { return stop_; }
  VelaDebugLinkReceiver& Receiver() { return receiver_; }

 private:
  void ExecuteThis(const std::string& rows, IGPerformer* performer);
  void ExecuteFrom(std::string_view place, IGPerformer* performer);
  // The music and background of the rows above the start row, up to its
  // label, on the current page.
  void FindMusicAndBackground(int file_number, int row);
  void CopyNames();
  void Tell(const std::string& message);

  VelaScenario& engine_;
  IGScriptToolView& view_;
  VelaDebugLinkReceiver receiver_;
  ref_ptr<IGJob> job_;
  std::optional<std::string> received_;
  bool stop_ = false;
  bool waiting_ = false;
};
