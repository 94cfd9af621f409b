// The system commands the story's toolbar, keys and scripts ask for:
// "system", "save", "load", "config", "volume", "return", "qsave" and
// "qload". One handler serves them all; the game's performer registers it
// under each name when it is attached to the engine.
#pragma once

#include <string_view>

#include "framework/component/ref_ptr.h"
#include "game/game_services.h"
#include "scenario/performer_interface.h"

class VelaScenario;

inline constexpr const char* kVelaSystemRequestNames[] = {"system", "save",   "load",  "config",
                                                          "volume", "return", "qsave", "qload"};

// The texts the commands show.
inline constexpr char kVelaLoadFailedNotice[] = "ロードに失敗しました。\nファイルが壊れている可能性があります";
inline constexpr char kVelaQuickSavedNotice[] = "クイックセーブしました";
inline constexpr char kVelaQuickSaveFailedNotice[] = "クイックセーブに失敗しました";
inline constexpr char kVelaAskQuickSave[] = "クイックセーブします。よろしいですか？";
inline constexpr char kVelaAskQuickLoad[] = "クイックロードします。よろしいですか？";
inline constexpr char kVelaAskReturnToTitle[] = "タイトルに戻ります。よろしいですか？";
inline constexpr char kVelaAskEndReplay[] = "回想をを終了します。よろしいですか？";
// The screens the game does not have yet answer with these notices.
inline constexpr char kVelaNoSaveScreenNotice[] = "セーブ画面はまだありません";
inline constexpr char kVelaNoLoadScreenNotice[] = "ロード画面はまだありません";
inline constexpr char kVelaNoConfigScreenNotice[] = "設定画面はまだありません";
inline constexpr char kVelaNoSystemMenuNotice[] = "システムメニューはまだありません";
inline constexpr char kVelaNoGalleryNotice[] = "ギャラリーはまだありません";
inline constexpr int32_t kVelaUnavailableNoticeMs = 2000;

// True when the stream holds a save this engine can load: its header and
// state are read and checked. The stream is left where it was.
bool VelaIsLoadableSave(VelaScenario& engine, IGStream* stream);

class VelaSystemRequests final : public VelaTracked<IGRequestHandler> {
 public:
  // The services must outlive the engines the handler is registered with.
  explicit VelaSystemRequests(VelaGameServices& services) : services_(services) {}

  void RegisterWith(VelaScenario& engine);
  int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario* engine) override;

 private:
  int SystemMenu(VelaScenario& engine);
  int SaveScreen(VelaScenario& engine);
  int LoadScreen(VelaScenario& engine);
  int ConfigScreen(VelaScenario& engine, const char* page);
  int ReturnToTitle(VelaScenario& engine);
  int QuickSave(VelaScenario& engine, std::string_view parameter);
  int QuickLoad(VelaScenario& engine);
  void NoticeIfUnavailable(VelaScreenOutcome outcome, const char* notice, VelaScenario& engine);

  VelaGameServices& services_;
};
