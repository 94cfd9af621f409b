#include "game/system_requests.h"

#include "scenario/request_names.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"
#include "storage/stream_mng.h"

namespace {
constexpr int kGoOn = 1;
constexpr int kStop = 2;
constexpr int32_t kQuickSaveNoticeMs = 4000;
constexpr int32_t kLoadFailedNoticeMs = 3000;
}  // namespace

bool VelaIsLoadableSave(VelaScenario& engine, IGStream* stream) {
  if (!stream) return false;
  const uint32_t start = stream->Tell();
  VelaSaveHeader header;
  IGCDBNode* tree = nullptr;
  const bool loadable = Succeeded(engine.ReadSaveTree(stream, &header, &tree)) && tree;
  if (tree) tree->Release();
  stream->Seek(start);
  return loadable;
}

void VelaSystemRequests::RegisterWith(VelaScenario& engine) {
  for (const char* name : kVelaSystemRequestNames) engine.RegisterRequestHandler(name, this);
}

int VelaSystemRequests::HandleRequest(std::string_view name, std::string_view parameter, VelaScenario* engine) {
  if (!engine) return kGoOn;
  if (name == vela_request::kSystemMenu) return Screen(*engine, VelaScreenId::kSystemMenu);
  if (name == vela_request::kSave) return Screen(*engine, VelaScreenId::kSave);
  if (name == vela_request::kLoad) return Screen(*engine, VelaScreenId::kLoad);
  if (name == vela_request::kConfig) return Screen(*engine, VelaScreenId::kConfig);
  if (name == vela_request::kVolume) return Screen(*engine, VelaScreenId::kVolume);
  if (name == vela_request::kReturnToTitle) return ReturnToTitle(*engine);
  if (name == vela_request::kQuickSave) return QuickSave(*engine, parameter);
  if (name == vela_request::kQuickLoad) return QuickLoad(*engine);
  return kGoOn;
}

// A load chosen on the load screen stops the story, which the flow then
// starts again from the save. A request raised while the screen was open
// is dropped with it (the system menu's choice is asked for after it has
// closed, and so is kept).
//
// A screen the game does not have shows its notice instead; the request is
// done before it, so that a request raised while the notice stands runs
// after it, as after any notice.
int VelaSystemRequests::Screen(VelaScenario& engine, VelaScreenId screen) {
  if (!screens_.IsAvailable(screen)) {
    engine.ClearPendingRequest();
    screens_.Open(screen, {host_});
    return kGoOn;
  }
  const VelaScreenOutcome outcome = screens_.Open(screen, {host_});
  if (screen != VelaScreenId::kSystemMenu) engine.ClearPendingRequest();
  return outcome == VelaScreenOutcome::kLoadChosen ? kStop : kGoOn;
}

int VelaSystemRequests::ReturnToTitle(VelaScenario& engine) {
  const bool replay = engine.GetVariable("%memory%") != 0;
  return services_.AskYesNo(replay ? kVelaAskEndReplay : kVelaAskReturnToTitle) ? kStop : kGoOn;
}

// The notice tells what happened: a save that failed is not reported as
// made.
int VelaSystemRequests::QuickSave(VelaScenario& engine, std::string_view parameter) {
  if (parameter == vela_request::kNeedConfirmation && !services_.AskYesNo(kVelaAskQuickSave)) return kGoOn;
  const VelaResult saved = engine.SaveGameToFile(kVelaQuickSaveFile, "");
  // Quick load is offered once a quick save exists, not merely when one was
  // asked for.
  if (Succeeded(saved)) vela_cdb::WriteLong(engine.GetGlobalCDB(), vela_global_key::kQuickSaved, 1);
  engine.SaveRotating(kVelaRotatingHistory);
  engine.ClearPendingRequest();
  services_.ShowNotice(Succeeded(saved) ? kVelaQuickSavedNotice : kVelaQuickSaveFailedNotice, kQuickSaveNoticeMs,
                       &engine);
  return kGoOn;
}

// The quick save is checked before the story is stopped for it: a damaged
// or foreign file is refused with the load-failure notice and the story goes
// on, instead of ending the game in progress for a load that must fail. A
// quick save that has gone (deleted since) is told the same way, and the
// quick load is offered no more until the next quick save.
//
// The request is done before its notice shows: a request the player raises
// while the notice stands (a function key) waits and runs after it.
int VelaSystemRequests::QuickLoad(VelaScenario& engine) {
  ref_ptr<IGStream> stream = VelaOpenStream(kVelaQuickSaveFile);
  if (!stream) vela_cdb::WriteLong(engine.GetGlobalCDB(), vela_global_key::kQuickSaved, 0);
  if (!stream || !VelaIsLoadableSave(engine, stream.get())) {
    engine.ClearPendingRequest();
    services_.ShowNotice(kVelaLoadFailedNotice, kLoadFailedNoticeMs, &engine);
    return kGoOn;
  }
  int result = kGoOn;
  if (services_.AskYesNo(kVelaAskQuickLoad)) {
    engine.SetPendingLoad(stream.get());
    result = kStop;
  }
  engine.ClearPendingRequest();
  return result;
}
