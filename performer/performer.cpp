// The performer's life cycle, its planes, what the page commands reach
// through it, and the requests it answers.
#include "performer/performer.h"

#include <algorithm>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/input/input_device.h"
#include "presentation/ease.h"
#include "scenario/request_names.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

// A request the performer answers. The engine keeps a reference to it; the
// performer unregisters it and cuts it off at Detach, so that a request
// raised afterwards never reaches a performer that has gone.
class VelaPerformer::Request final : public VelaTracked<IGRequestHandler> {
 public:
  // handle is one of the lambdas in RegisterRequests and calls the matching method of performer.
  Request(VelaPerformer* performer, std::function<int(VelaPerformer&)> handle)
      : performer_(performer), handle_(std::move(handle)) {}
  int HandleRequest(std::string_view, std::string_view, VelaScenario*) override {
    // After CutOff, the handler answers 1 and touches no performer. Otherwise it returns the
    // method's result, which is 2 for the quit request and 1 for every other request registered
    // here.
    return performer_ ? handle_(*performer_) : 1;
  }
  // UnregisterRequests calls this for each handler, so a handler the engine still holds finds no
  // performer.
  void CutOff() { performer_ = nullptr; }

 private:
  VelaPerformer* performer_;
  std::function<int(VelaPerformer&)> handle_;
};

// The root sprite and the ramp are made here but not put into the host's job tree. Start places
// the root sprite, and Attach places the ramp.
VelaPerformer::VelaPerformer(IGFrameHost& host)
    : host_(host), root_sprite_(new VelaSprite()), effects_(*this), ramp_(new VelaMusicRamp()) {
  ramp_->SetMusic(host_.Music());
}

VelaPerformer::~VelaPerformer() {
  // Requests go first, so the engine cannot call back while the rest is torn down. The ramp and
  // root sprite then leave the host's tree, so neither stays there after the performer is gone.
  UnregisterRequests();
  effects_.FinishAll();
  if (ramp_->HasParent()) ramp_->Remove();
  if (root_sprite_->HasParent()) root_sprite_->Remove();
}

// ---- shown with the screen ---------------------------------------------------------------

void VelaPerformer::Start() {
  // The shown_ flag makes repeated Start or Stop calls do nothing.
  if (shown_) return;
  // Without a root job, the planes are still created but nothing is on screen.
  if (IGRootJob* root = host_.RootJob()) root->AddChild(root_sprite_.get(), 0);
  planes_ = std::make_unique<VelaPlanes>();
  // The plane container is a child of the root sprite, so removing the root sprite in Stop takes
  // every plane off screen with it.
  root_sprite_->AddChild(planes_->Container(), 0);
  CreatePlanes();
  shown_ = true;
}

void VelaPerformer::Stop() {
  if (!shown_) return;
  if (root_sprite_->HasParent()) root_sprite_->Remove();
  DestroyPlanes();
  if (planes_ && planes_->Container()->HasParent()) planes_->Container()->Remove();
  planes_.reset();
  shown_ = false;
}

void VelaPerformer::CreatePlanes() {
  if (planes_) planes_->CreatePlanes();
}

void VelaPerformer::DestroyPlanes() {
  if (planes_) planes_->DestroyPlanes();
  // The story window and menu are forgotten with the planes, so no later page reaches them.
  SetStoryWidgets(nullptr, nullptr);
}

void VelaPerformer::SetStoryWidgets(IGStoryTextWindow* window, IGStoryMenu* menu) {
  // The lifted flag is reset, so LowerWindow does not move a window that was lifted under the
  // previous pointer.
  window_lifted_ = false;
  window_ = window;
  menu_ = menu;
}

// ---- the run -------------------------------------------------------------------------------

void VelaPerformer::Attach(VelaScenario* engine) {
  engine_ = engine;
  // Voices left from an earlier run are stopped before the new engine's first page.
  voices_.Clear();
  // HasParent keeps the ramp from being added twice when Attach runs again without Detach.
  if (IGRootJob* root = host_.RootJob(); root && !ramp_->HasParent()) root->AddChild(ramp_.get(), 0);
  loader_ = given_loader_;
  // A loader given from outside wins. Without one, a table loader is built from the engine's table
  // and global CDBs, and with no engine, loader_ stays null.
  if (!loader_ && engine_)
    loader_ = std::make_shared<VelaTablePlaneLoader>(engine_->GetTableCDB(), engine_->GetGlobalCDB());
  // This comes after engine_ is set, because RegisterRequests does nothing without an engine.
  RegisterRequests();
}

void VelaPerformer::Detach() {
  // Unregistering runs while engine_ is still set, since UnregisterRequests needs it to reach the
  // engine.
  UnregisterRequests();
  voices_.Clear();
  // Completing the ramp sets the music to the target of a glide in progress before the ramp job
  // leaves the tree.
  ramp_->Complete();
  if (ramp_->HasParent()) ramp_->Remove();
  engine_ = nullptr;
}

// ---- the planes ----------------------------------------------------------------------------

VelaPlane* VelaPerformer::CreatePlane(std::string_view name, int32_t priority) {
  // Each plane call gives null, 0 or nothing while no plane set exists, that is, before Start or
  // after Stop.
  return planes_ ? planes_->CreatePlane(name, priority) : nullptr;
}

void VelaPerformer::RemovePlane(std::string_view name) {
  if (planes_) planes_->RemovePlane(name);
}

VelaPlane* VelaPerformer::FindPlane(std::string_view name) const {
  return planes_ ? planes_->FindPlane(name) : nullptr;
}
int32_t VelaPerformer::PlaneCount() const { return planes_ ? planes_->PlaneCount() : 0; }
const char* VelaPerformer::PlaneName(int32_t index) const { return planes_ ? planes_->PlaneName(index) : nullptr; }
VelaPlane* VelaPerformer::PlaneAt(int32_t index) const { return planes_ ? planes_->PlaneAt(index) : nullptr; }

ref_ptr<IGSprite> VelaPerformer::LoadBackgroundSprite(int32_t bg, int32_t zoom) {
  // The loaders answer null when loader_ was never set, which happens when Attach had neither a
  // given loader nor an engine.
  return loader_ ? loader_->LoadBackgroundSprite(bg, zoom) : nullptr;
}

ref_ptr<IGSprite> VelaPerformer::LoadCGSprite(int32_t cg, bool mark_seen) {
  return loader_ ? loader_->LoadCGSprite(cg, mark_seen) : nullptr;
}

ref_ptr<IGSprite> VelaPerformer::LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face,
                                                 int32_t zoom) {
  return loader_ ? loader_->LoadStandSprite(id, cloth, face, zoom) : nullptr;
}

// ---- what the page commands reach ------------------------------------------------------------

int32_t VelaPerformer::EffectiveSkipLevel() {
  // Without an engine, the skip level reads as 0.
  return VelaEffectiveSkipLevel(mode_, engine_ ? engine_->SkipLevel() : 0);
}

int32_t VelaPerformer::PageSkipLevel() { return VelaPageSkipLevel(mode_, engine_ ? engine_->SkipLevel() : 0); }

void VelaPerformer::Step() { host_.Step(); }

IGSprite* VelaPerformer::FindSprite(std::string_view name) {
  // "sc" names the root sprite above all planes, so a page command can act on the whole scene. Any
  // other name is looked up as a plane.
  if (name == "sc") return root_sprite_.get();
  return FindPlane(name);
}

void VelaPerformer::AddEffectJob(IGJob* job) {
  // Without a root job, the job is never added.
  if (IGRootJob* root = host_.RootJob()) root->AddChild(job, 0);
}

IGCDBNode* VelaPerformer::Config() const {
  IGCDBNode* global = engine_ ? engine_->GetGlobalCDB() : nullptr;
  // This is null when there is no engine, no global CDB or no "config" node.
  return global ? global->FindNode("config") : nullptr;
}

IGCDBNode* VelaPerformer::System() const { return engine_ ? engine_->GetSystemCDB() : nullptr; }

// ---- requests --------------------------------------------------------------------------------

void VelaPerformer::RegisterRequests() {
  if (!engine_) return;
  // Handlers from an earlier call are dropped first, so each name has one handler from this
  // performer.
  UnregisterRequests();
  const std::pair<const char*, std::function<int(VelaPerformer&)>> handlers[] = {
      {vela_request::kHideWindow, [](VelaPerformer& p) { return p.HideWindowRequest(); }},
      {vela_request::kQuit, [](VelaPerformer&) { return 2; }},
      {vela_request::kSkipToMenu, [](VelaPerformer& p) { return p.SkipToMenuRequest(); }},
      {vela_request::kSkipToMenuEnd, [](VelaPerformer& p) { return p.SkipToMenuEndRequest(); }},
      {vela_request::kAutoplay,
       [](VelaPerformer& p) { return p.AutoplayRequest(ReadLong(p.System(), vela_system_key::kAutoPlayState) == 0); }},
      {vela_request::kAutoplayBegin, [](VelaPerformer& p) { return p.AutoplayRequest(true); }},
      {vela_request::kAutoplayEnd, [](VelaPerformer& p) { return p.AutoplayRequest(false); }},
      {vela_request::kHistory, [](VelaPerformer& p) { return p.HistoryRequest(); }},
      {vela_request::kMute, [](VelaPerformer& p) { return p.MuteRequest(); }},
  };
  for (const auto& [name, handle] : handlers) {
    ref_ptr<Request> request(new Request(this, handle));
    engine_->RegisterRequestHandler(name, request.get());
    // requests_ keeps this performer's reference to each handler, with the name needed to
    // unregister it.
    requests_.emplace_back(name, request);
  }
}

void VelaPerformer::UnregisterRequests() {
  for (auto& [name, request] : requests_) {
    // CutOff runs even without an engine to unregister from, so a handler the engine kept can
    // never reach this performer.
    request->CutOff();
    if (engine_) engine_->UnregisterRequestHandler(name, request.get());
  }
  requests_.clear();
}

int VelaPerformer::SkipToMenuRequest() {
  // Skip-to-menu starts only when the system CDB enables it. Otherwise the request is answered and
  // nothing changes.
  if (ReadLong(System(), vela_system_key::kSkipToMenuEnable) == 1)
    WriteLong(System(), vela_system_key::kSkipToMenuState, 1);
  return 1;
}

// The toolbar's stop button: the skip ends here, whatever holds the focus
// (the button itself does while the pointer rests on it).
int VelaPerformer::SkipToMenuEndRequest() {
  WriteLong(System(), vela_system_key::kSkipToMenuState, 0);
  return 1;
}

int VelaPerformer::AutoplayRequest(bool begin) {
  // Ending always writes 0. Beginning writes 1 only when autoplay is enabled, so a key cannot
  // start a disabled autoplay.
  if (!begin)
    WriteLong(System(), vela_system_key::kAutoPlayState, 0);
  else if (ReadLong(System(), vela_system_key::kAutoPlayEnable) == 1)
    WriteLong(System(), vela_system_key::kAutoPlayState, 1);
  return 1;
}

int VelaPerformer::MuteRequest() {
  IGCDBNode* config = engine_ && engine_->GetGlobalCDB() ? engine_->GetGlobalCDB()->GetNode("config") : nullptr;
  // Flips "volume/mute" between 0 and 1, and any nonzero value counts as muted and becomes 0.
  if (config) WriteLong(config, "volume/mute", ReadLong(config, "volume/mute") == 0 ? 1 : 0);
  return 1;
}

int VelaPerformer::HistoryRequest() {
  if (engine_) engine_->ShowHistory();
  return 1;
}

// The window and the menu fade out, stay hidden until a key or button is
// pressed again (after the press that asked for it is let go), and fade in.
int VelaPerformer::HideWindowRequest() {
  IGSprite* sprites[] = {window_ ? window_->Sprite() : nullptr, menu_ ? menu_->Sprite() : nullptr};
  // visible[] records which widget was shown, so a widget that was hidden before stays hidden
  // afterwards.
  bool visible[2] = {};
  // Both widgets fade to alpha 0 before they are hidden.
  FadeStoryWidgets(255, 0);
  for (int i = 0; i < 2; ++i) {
    if (!sprites[i]) continue;
    visible[i] = sprites[i]->IsVisible();
    sprites[i]->SetVisible(false);
  }
  IGInput* input = host_.Input();
  while (input && input->AnyPressed()) Step();
  // This steps at least one frame before it checks for a new press.
  do {
    Step();
  } while (input && !input->AnyPressed());
  for (int i = 0; i < 2; ++i) {
    if (!sprites[i]) continue;
    // Alpha is set to 0 before the widget is shown, so the fade-in starts from transparent.
    sprites[i]->SetAlpha(0);
    sprites[i]->SetVisible(visible[i]);
  }
  FadeStoryWidgets(0, 255);
  return 1;
}

void VelaPerformer::FadeStoryWidgets(uint8_t from, uint8_t to) {
  IGSprite* sprites[] = {window_ ? window_->Sprite() : nullptr, menu_ ? menu_->Sprite() : nullptr};
  VelaTimeCounter clock;
  for (int32_t elapsed = 0;; elapsed = clock.Get()) {
    // The loop eases the alpha over kWindowHideMs. The pass at or past the end time sets the final
    // eased value and leaves without another Step. The clamp keeps the value within a byte.
    const int32_t alpha = Ease(kEaseSineInOut, kWindowHideMs, elapsed, from, to);
    for (IGSprite* sprite : sprites)
      if (sprite) sprite->SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    if (elapsed >= kWindowHideMs) break;
    Step();
  }
}

// The base performer has no history screen of its own.
void VelaPerformer::ShowHistory(IGCDBNode*) {
  // This only writes a line through the output handler, when one exists.
  if (ref_ptr<IGOutputHandler> output = VelaGetSingleton<IGOutputHandler>(vela_id::kOutputHandler))
    output->Output("VelaPerformer::ShowHistory 履歴画面はありません");
}
