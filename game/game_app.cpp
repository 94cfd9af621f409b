#include "game/game_app.h"

#include <cstdio>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "game/live_edit.h"
#include "game/live_services.h"
#include "game/program_classes.h"
#include "game/start_check.h"
#include "game/system_requests.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "presentation/fades/cross_fade.h"
#include "scenario/config.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"
#include "storage/stream_setup.h"

namespace {

constexpr const char kConfigFile[] = "config.cfg";
constexpr int32_t kLoadFailedNoticeMs = 3000;
constexpr int32_t kMovedEarlierNoticeMs = 4000;
constexpr int32_t kFadeEasing = 4;
constexpr int32_t kGlobalDataNoticeMs = 5000;

VelaGameApp* g_game_app = nullptr;

}  // namespace

VelaGameApp* VelaCurrentGameApp() { return g_game_app; }

VelaGameApp::VelaGameApp() : services_(std::make_unique<VelaLiveGameServices>(*this, identity_)) {
  g_game_app = this;
  // A screen the game does not have yet says so; it never pretends to have
  // run.
  screens_.SetTeller([this](const char* notice, int32_t ms) { services_->ShowNotice(notice, ms, engine_.get()); });
}

VelaGameApp::~VelaGameApp() {
  if (g_game_app == this) g_game_app = nullptr;
}

// ---- start-up -------------------------------------------------------------------

bool VelaGameApp::CanStart() {
  const VelaArchiveSettings places = VelaReadArchiveSettings(kConfigFile);
  VelaMapStartFolders(VelaGetStreamMng(), places);
  const VelaStartReport report = VelaCheckStartFiles(VelaGetStreamMng(), places);
  if (author_.check_files) {
    const std::string text = platform::Cp932ToTerminal(VelaStartReportText(report));
    std::fwrite(text.data(), 1, text.size(), stdout);
    exit_code_ = report.CanStart() ? 0 : 1;
    return false;
  }
  if (!report.CanStart()) {
    start_problem_ = VelaStartProblemMessage(report.cannot_start);
    exit_code_ = 1;
    ShowError("%s", start_problem_.c_str());
    return false;
  }
  VelaSetProblemLog(platform::CurrentFolder() + "/" + kVelaProblemLogFile);
  VelaHoldMessages(true);
  TellStartReport(report);
  return true;
}

void VelaGameApp::TellStartReport(const VelaStartReport& report) {
  // The list first: once a file is told of, messages that name it are not
  // shown again.
  const std::string replaced = VelaReplacedFilesMessage(report);
  if (!replaced.empty()) ShowSystemError("%s", replaced.c_str());
  for (const VelaNeededFile& file : report.replaced)
    ReportFileProblem(file.name.c_str(), VelaFileTrouble::kMissing, true, "[開始時の確認] ありません: %s (%s)",
                      file.name.c_str(), file.use.c_str());
  for (const VelaNeededFile& file : report.optional)
    ReportFileProblem(file.name.c_str(), VelaFileTrouble::kMissing, true, "[開始時の確認] なくても動きます: %s (%s)",
                      file.name.c_str(), file.use.c_str());
}

void VelaGameApp::Main() {
  // Problems still held when the game ends are shown at once.
  struct ReleaseHeld {
    ~ReleaseHeld() { VelaHoldMessages(false); }
  } release_held;
  if (QuitRequested()) return;  // the start check failed
  VelaTimeCounter since_main;
  const VelaResult status = Setup();
  if (Failed(status)) {
    // Without its tables and scenario the game cannot be played: say what
    // could not be loaded rather than showing a title that leads nowhere.
    std::string message = "シナリオを読み込めません。";
    for (const std::string& note : engine_->LoadNotes()) message += "\n" + note;
    ShowError("%s", message.c_str());
    exit_code_ = 1;
    return;
  }
  WaitOpening(since_main);
  if (author_.entry != VelaDebugEntry::kNone)
    VelaRunDebugEntry(author_.entry, *engine_, Host());
  else
    RunTitleLoop();
  Fade(1200);
  live_edit_ = nullptr;
  engine_->Terminate();
  engine_ = nullptr;
}

VelaResult VelaGameApp::Setup() {
  VelaArchiveSettings places = VelaReadArchiveSettings(kConfigFile);
  live_edit_ = VelaStartLiveEdit(author_, &places);
  VelaMapStartFolders(VelaGetStreamMng(), places);
  platform::StartupMark("game start check done");
  if (!engine_) engine_ = VelaCreate<VelaScenario>(vela_id::kScenarioClass);
  if (!engine_) engine_ = ref_ptr<VelaScenario>(new VelaScenario());
  engine_->SetFrameHost(&Host());
  if (screen_registration_) {
    screen_registration_(screens_, *engine_);
  } else {
    const auto story_runs = [this] {
      return services_->StartStory(*engine_, screens_,
                                   [this](VelaScenario& engine) { RegisterSystemRequests(engine); });
    };
    VelaRegisterScreens(screens_, *engine_, story_runs, identity_);
  }

  ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
  VelaStoreSystemDefaults(system.get(), identity_.identification);
  VelaStoreFolderValues(system.get(), places);
  const VelaResult status = engine_->Initialize(system.get(), true);
  platform::StartupMark("tables and scenario loaded");
  if (live_edit_) live_edit_->Start(*engine_, Host());
  engine_->NewGame("");
  services_->ShowLogo(engine_->GetGlobalCDB());
  platform::StartupMark("logo shown");
  // The logo needs no text: the fonts load while it stands (the opening
  // wait counts from the start of Main), so that it shows sooner.
  VelaLoadStartupFonts(FontMaker(), &fonts_);
  problems_shown_ = true;
  platform::StartupMark("fonts loaded");
  VelaAddOnArchives(VelaGetStreamMng(), places.add);
  // A first start (or a global save that was refused) offers the default
  // names in the name entry.
  if (Failed(engine_->SaveData().LastGlobalLoad()))
    WriteDefaultNames(engine_->GetGlobalCDB(), vela_global_key::kLastFirstName, vela_global_key::kLastLastName);
  RegisterInterfaceSounds();
  engine_->SetVariable("%memory%", 0);
  return status;
}

void VelaGameApp::Step() {
  VelaApp::Step();
  PresentProblems();
}

void VelaGameApp::PresentProblems() {
  if (!problems_shown_ || presenting_) return;
  // A kept picture hides the scene the window would join (the logo through
  // the opening wait): the problems wait for the next fade.
  if (Host().IsScreenKept()) return;
  std::vector<std::string> held = VelaTakeHeldMessages();
  if (held.empty()) return;
  presenting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }  // also when the game ends meanwhile
  } done{presenting_};
  services_->ShowProblem(VelaProblemsMessage(held, VelaWrittenProblemLog()).c_str());
}

std::string VelaProblemsMessage(const std::vector<std::string>& held, const std::string& log_path) {
  if (held.size() == 1) return held.front();
  std::string message = VelaFormat("%d件の問題が起きました。", static_cast<int>(held.size()));
  if (!log_path.empty()) message += "\n詳しくはログをご覧ください:\n" + platform::Utf8ToCp932(log_path);
  return message;
}

void VelaGameApp::SetScenario(ref_ptr<VelaScenario> engine) { engine_ = std::move(engine); }

void VelaGameApp::SetServices(std::unique_ptr<VelaGameServices> services) {
  services_ = std::move(services);
  system_requests_ = nullptr;  // it served the services replaced
}

void VelaGameApp::SetFrameHost(IGFrameHost* host) {
  frame_host_ = host;
  system_requests_ = nullptr;  // it served the host replaced
}

void VelaGameApp::WaitOpening(VelaTimeCounter& since_main) {
  while (since_main.Get() < kVelaOpeningWaitMs) {
    if (Host().AnyPressed()) return;
    Host().Step();
  }
}

void VelaGameApp::Fade(int32_t ms) {
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kFadeEasing));
  Host().FadeAndWait(fade.get(), ms);
}

void VelaGameApp::StopMusic(int32_t fade_out_ms) {
  if (IGMusicMng* music = Host().Music()) music->Stop(static_cast<uint32_t>(fade_out_ms));
}

void VelaGameApp::RegisterInterfaceSounds() {
  IGSeMng* effects = Host().SoundEffects();
  if (!effects) return;  // the game runs silent
  for (int32_t id = 0; id < 2; ++id) effects->Register(id, kVelaInterfaceSounds[id], 1);
}

// ---- the title loop -----------------------------------------------------------------

void VelaGameApp::RunTitleLoop() {
  for (;;) {
    TellGlobalDataNotice();
    const int32_t choice = services_->RunTitle(CountExitFlags(), screens_.Available());
    if (choice == kTitleChoiceQuit) return;
    OnTitleChoice(choice);
  }
}

void VelaGameApp::OnTitleChoice(int32_t choice) {
  switch (choice) {
    case kTitleChoiceNewGame:
      // The title stays kept while the story is made; its first page fades
      // from the title into its own pictures.
      PlayStory(nullptr);
      break;
    case kTitleChoiceLoad: {
      Fade(1200);
      screens_.Open(VelaScreenId::kLoad, {Host()});
      if (!engine_->HasPendingLoad()) break;
      ref_ptr<IGStream> stream = TakePendingLoad();
      PlayStory(stream.get());
      break;
    }
    case kTitleChoiceConfig:
    case kTitleChoiceVolume: {
      Fade(600);
      screens_.Open(choice == kTitleChoiceConfig ? VelaScreenId::kConfig : VelaScreenId::kVolume, {Host()});
      break;
    }
    case kTitleChoiceGallery:
      Fade(700);
      engine_->NewGame("");
      screens_.Open(VelaScreenId::kGallery, {Host()});
      break;
    default:
      break;  // the title again
  }
}

void VelaGameApp::TellGlobalDataNotice() {
  for (std::string notice; !(notice = engine_->SaveData().TakeGlobalNotice()).empty();)
    services_->ShowNotice(notice.c_str(), kGlobalDataNoticeMs, engine_.get());
}

// ---- one play of the story -------------------------------------------------------------

VelaResult VelaGameApp::PlayStory(IGStream* first) {
  StopMusic(2000);
  ref_ptr<IGStream> stream(first);
  for (;;) {
    if (!stream) {
      engine_->NewGame(identity_.start_label);
      ResetNewGame();
    } else if (!LoadIntoNewGame(stream.get())) {
      return E_FAIL;
    }
    stream = nullptr;

    std::unique_ptr<IGStoryRun> run =
        services_->StartStory(*engine_, screens_, [this](VelaScenario& engine) { RegisterSystemRequests(engine); });
    if (!run) break;  // nothing to perform the story with (reported by the services)
    IGCDBNode* system = engine_->GetSystemCDB();
    vela_cdb::WriteString(system, vela_system_key::kExitCode, "");
    engine_->Play(run->Performer());
    const std::string code = vela_cdb::ReadString(system, vela_system_key::kExitCode);
    Host().KeepScreen();
    run->Stop();

    if (!FinishRun(code, run.get()) || !engine_->HasPendingLoad()) break;
    stream = TakePendingLoad();
  }
  engine_->SaveGlobal();
  return S_OK;
}

bool VelaGameApp::LoadIntoNewGame(IGStream* stream) {
  engine_->NewGame("");
  const VelaResult loaded = engine_->LoadGame(stream);
  if (Failed(loaded)) {
    services_->ShowNotice(kVelaLoadFailedNotice, kLoadFailedNoticeMs, engine_.get());
    engine_->SaveGlobal();
    return false;
  }
  // A save from before a game update whose line is gone resumes at an
  // earlier line; the player is told where.
  if (loaded == kVelaLoadMovedEarlier)
    services_->ShowNotice(engine_->LoadGameMessage().c_str(), kMovedEarlierNoticeMs, engine_.get());
  // The continual effects of the saved page start again when it is shown.
  IGCDBNode* page = engine_->GetPage();
  if (IGCDBNode* continual = page->FindNode(vela_page_key::kEffectContinual))
    page->GetNode(vela_page_key::kEffectInitial)->CopyFrom(continual);
  return true;
}

ref_ptr<IGStream> VelaGameApp::TakePendingLoad() {
  IGStream* held = nullptr;
  engine_->GetPendingLoad(&held);
  engine_->ClearPendingLoad();
  return ref_ptr<IGStream>::Adopt(held);
}

bool VelaGameApp::FinishRun(const std::string& code, IGStoryRun* run) {
  if (code == kVelaExitMemory) {
    Fade(700);
    engine_->NewGame("");
    screens_.Open(VelaScreenId::kGallery, {Host()});
    ref_ptr<IGStream> back = run->ReturnStream();
    if (back && back->GetSize() > 0) {
      engine_->SetPendingLoad(back.get());
      return true;
    }
    ShowError("サブタイトルへの復帰に失敗しました。タイトル画面へ戻ります。");
    return false;
  }
  if (code == kVelaExitDemo) {
    StopMusic(2000);
    Fade(3000);
  } else if (!code.empty()) {
    const bool seen = CountExitFlags() > 0;
    AddExitFlag(code);
    services_->StaffRoll(seen);
    engine_->SetRequestsEnabled(true);
    return false;
  } else {
    // The story's last screen stays kept: what follows (the title, the
    // loaded game's first page) is made behind it and fades from it.
    StopMusic(1000);
  }
  engine_->SetRequestsEnabled(true);
  return true;
}

// ---- endings and new games ----------------------------------------------------------------

void VelaGameApp::AddExitFlag(std::string_view code) {
  if (code.empty() || !identity_.CountsRoute(std::string(code))) return;
  const std::string key = vela_global_key::kExitFlags + std::string(code);
  IGCDBNode* global = engine_->GetGlobalCDB();
  const int32_t count = vela_cdb::ReadLong(global, key);
  vela_cdb::WriteLong(global, key, count < kVelaExitFlagLimit ? count + 1 : kVelaExitFlagLimit);
}

int32_t VelaGameApp::CountExitFlags() const {
  IGCDBNode* global = engine_->GetGlobalCDB();
  int32_t sum = 0;
  // A route that stands twice in the table is counted twice.
  for (const std::string& route : identity_.routes)
    sum += vela_cdb::ReadLong(global, vela_global_key::kExitFlags + route);
  if (!identity_.routes.empty()) return sum;
  // Without a route table every ending counts.
  const std::string_view counters = vela_global_key::kExitFlags;  // "exitflags/": a node
  IGCDBNode* flags = global->FindNode(counters.substr(0, counters.size() - 1));
  if (!flags) return 0;
  VelaCDBDataEnum* cursor = flags->BeginData();
  while (IGCDBData* flag = flags->NextData(cursor))
    if (flag->GetType() == kCDBTypeLong) sum += static_cast<IGCDBDataLong*>(flag)->Get();
  flags->EndData(cursor);
  return sum;
}

void VelaGameApp::ResetNewGame() {
  IGCDBNode* local = engine_->GetLocalCDB();
  vela_cdb::WriteString(local, vela_local_key::kChapterTitle, "");
  vela_cdb::WriteLong(local, vela_local_key::kLastLoadLine, 0);
  WriteDefaultNames(local, vela_local_key::kDefaultFirstName, vela_local_key::kDefaultLastName);
  WriteDefaultNames(local, vela_local_key::kCurrentFirstName, vela_local_key::kCurrentLastName);
}

void VelaGameApp::WriteDefaultNames(IGCDBNode* node, const char* first_key, const char* last_key) {
  vela_cdb::WriteString(node, first_key, identity_.first_name);
  vela_cdb::WriteString(node, last_key, identity_.last_name);
}

void VelaGameApp::RegisterSystemRequests(VelaScenario& engine) {
  if (!system_requests_)
    system_requests_ = ref_ptr<IGRequestHandler>(new VelaSystemRequests(*services_, screens_, Host()));
  static_cast<VelaSystemRequests*>(system_requests_.get())->RegisterWith(engine);
}

// ---- closing the window ---------------------------------------------------------

bool VelaGameApp::ConfirmClose() {
  if (asking_close_) return false;
  asking_close_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }  // also when the game ends meanwhile
  } done{asking_close_};
  const std::optional<bool> answer = services_->AskToQuit();
  return answer ? *answer : VelaApp::ConfirmClose();
}
