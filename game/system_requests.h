// The system commands the story's toolbar, keys and scripts ask for:
// "system", "save", "load", "config", "volume", "return", "qsave" and
// "qload". One handler serves them all; the game's performer registers it
// under each name when it is attached to the engine.
#pragma once

#include <string_view>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "game/game_services.h"
#include "scenario/performer_interface.h"
#include "scenario/request_names.h"
#include "screens/screen_catalogue.h"

class VelaScenario;

inline constexpr const char* kVelaSystemRequestNames[] = {
    vela_request::kSystemMenu, vela_request::kSave,          vela_request::kLoad,      vela_request::kConfig,
    vela_request::kVolume,     vela_request::kReturnToTitle, vela_request::kQuickSave, vela_request::kQuickLoad};

// The texts the commands show.
inline constexpr char kVelaLoadFailedNotice[] = "ロードに失敗しました。\nファイルが壊れている可能性があります";
inline constexpr char kVelaQuickSavedNotice[] = "クイックセーブしました";
inline constexpr char kVelaQuickSaveFailedNotice[] = "クイックセーブに失敗しました";
inline constexpr char kVelaAskQuickSave[] = "クイックセーブします。よろしいですか？";
inline constexpr char kVelaAskQuickLoad[] = "クイックロードします。よろしいですか？";
inline constexpr char kVelaAskReturnToTitle[] = "タイトルに戻ります。よろしいですか？";
inline constexpr char kVelaAskEndReplay[] = "回想をを終了します。よろしいですか？";

// True when the stream holds a save this engine can load: its header and
// state are read and checked. The stream is left where it was.
bool VelaIsLoadableSave(VelaScenario& engine, IGStream* stream);

class VelaSystemRequests final : public VelaTracked<IGRequestHandler> {
 public:
  // The screens run in the host's frame. The services, the screens and the
  // host must outlive the engines the handler is registered with.
  VelaSystemRequests(VelaGameServices& services, const VelaScreenCatalogue& screens, IGFrameHost& host)
      : services_(services), screens_(screens), host_(host) {}

  void RegisterWith(VelaScenario& engine);
  int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario* engine) override;

 private:
  // The screen's request: it runs to its end, then the request is done.
  int Screen(VelaScenario& engine, VelaScreenId screen);
  int ReturnToTitle(VelaScenario& engine);
  int QuickSave(VelaScenario& engine, std::string_view parameter);
  int QuickLoad(VelaScenario& engine);

  VelaGameServices& services_;
  const VelaScreenCatalogue& screens_;
  IGFrameHost& host_;
};
