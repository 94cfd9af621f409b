#include "game/system_requests.h"

#include "scenario/scenario.h"
#include "storage/cdb_access.h"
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
  if (name == "system") return SystemMenu(*engine);
  if (name == "save") return SaveScreen(*engine);
  if (name == "load") return LoadScreen(*engine);
  if (name == "config") return ConfigScreen(*engine, "");
  if (name == "volume") return ConfigScreen(*engine, "volume");
  if (name == "return") return ReturnToTitle(*engine);
  if (name == "qsave") return QuickSave(*engine, parameter);
  if (name == "qload") return QuickLoad(*engine);
  return kGoOn;
}

// A screen the game does not have yet says so; it never pretends to have
// run.
void VelaSystemRequests::NoticeIfUnavailable(VelaScreenOutcome outcome, const char* notice, VelaScenario& engine) {
  if (outcome == VelaScreenOutcome::kUnavailable) services_.ShowNotice(notice, kVelaUnavailableNoticeMs, &engine);
}

int VelaSystemRequests::SystemMenu(VelaScenario& engine) {
  NoticeIfUnavailable(services_.ShowSystemMenu(engine), kVelaNoSystemMenuNotice, engine);
  return kGoOn;
}

int VelaSystemRequests::SaveScreen(VelaScenario& engine) {
  VelaScreenOutcome outcome = services_.ShowSaveLoadScreen(VelaSaveLoadMode::kSave, engine);
  engine.ClearPendingRequest();
  NoticeIfUnavailable(outcome, kVelaNoSaveScreenNotice, engine);
  return kGoOn;
}

int VelaSystemRequests::LoadScreen(VelaScenario& engine) {
  VelaScreenOutcome outcome = services_.ShowSaveLoadScreen(VelaSaveLoadMode::kLoad, engine);
  engine.ClearPendingRequest();
  NoticeIfUnavailable(outcome, kVelaNoLoadScreenNotice, engine);
  return outcome == VelaScreenOutcome::kLoadChosen ? kStop : kGoOn;
}

int VelaSystemRequests::ConfigScreen(VelaScenario& engine, const char* page) {
  VelaScreenOutcome outcome = services_.ShowConfigScreen(page, engine);
  engine.ClearPendingRequest();
  NoticeIfUnavailable(outcome, kVelaNoConfigScreenNotice, engine);
  return kGoOn;
}

int VelaSystemRequests::ReturnToTitle(VelaScenario& engine) {
  const bool replay = engine.GetVariable("%memory%") != 0;
  return services_.AskYesNo(replay ? kVelaAskEndReplay : kVelaAskReturnToTitle) ? kStop : kGoOn;
}

// The notice tells what happened: a save that failed is not reported as
// made.
int VelaSystemRequests::QuickSave(VelaScenario& engine, std::string_view parameter) {
  if (parameter == "need_conf" && !services_.AskYesNo(kVelaAskQuickSave)) return kGoOn;
  const VelaResult saved = engine.SaveGameToFile(kVelaQuickSaveFile, "");
  // Quick load is offered once a quick save exists, not merely when one was
  // asked for.
  if (Succeeded(saved)) vela_cdb::WriteLong(engine.GetGlobalCDB(), kVelaQuickSavedPath, 1);
  engine.SaveRotating(kVelaRotatingHistory);
  engine.ClearPendingRequest();
  services_.ShowNotice(Succeeded(saved) ? kVelaQuickSavedNotice : kVelaQuickSaveFailedNotice, kQuickSaveNoticeMs,
                       &engine);
  return kGoOn;
}

// The quick save is checked before the story is stopped for it: a damaged
// or foreign file is refused with the load-failure notice and the story goes
// on, instead of ending the game in progress for a load that must fail.
int VelaSystemRequests::QuickLoad(VelaScenario& engine) {
  ref_ptr<IGStream> stream = VelaOpenStream(kVelaQuickSaveFile);
  int result = kGoOn;
  if (stream && !VelaIsLoadableSave(engine, stream.get())) {
    services_.ShowNotice(kVelaLoadFailedNotice, kLoadFailedNoticeMs, &engine);
  } else if (stream && services_.AskYesNo(kVelaAskQuickLoad)) {
    engine.SetPendingLoad(stream.get());
    result = kStop;
  }
  engine.ClearPendingRequest();
  return result;
}
