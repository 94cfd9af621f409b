// The base performer: the display side of the story. The interpreter hands
// it each page; it shows the page's pictures on the planes (with scene fades,
// stand slides and the zoom), plays its music and voices, runs its page
// commands, gives its text to the text window and waits, frame by frame,
// until the player, the auto mode or the skip mode lets the page go. It
// shows choice menus, answers the story's own requests and checks pages for
// the script check.
//
// The text window and the choice menu are the game's: the base performer
// runs without them (nothing shows the text then), and a game performer
// hands them over when its planes are made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "performer/effect_host.h"
#include "performer/effect_runner.h"
#include "performer/page_mode.h"
#include "performer/page_sound.h"
#include "performer/plane_loaders.h"
#include "performer/planes.h"
#include "scenario/performer_interface.h"
#include "screen_kit/story_window.h"

// Where the page stands at the end of each round of its wait, for the
// runner's report and the tests: the page's mode, and how long it waited.
struct VelaPageReport {
  VelaPageMode mode;
  int32_t wait_ms = 0;  // the wait the page ended with (0: none)
  int32_t frames = 0;   // rounds of the page loop
  int32_t result = 1;
};

class VelaPerformer : public VelaTracked<IGPerformer>, public IGEffectHost {
 public:
  // Times of the page (ms).
  static constexpr int32_t kWindowFadeMs = 700;
  static constexpr int32_t kDynamicFadeMs = 700;
  static constexpr int32_t kStandSlideMs = 300;
  static constexpr int32_t kVoiceFadeOutMs = 300;
  static constexpr int32_t kWindowHideMs = 1000;
  static constexpr int32_t kDefaultZoomMs = 1800;
  // Priorities in the root sprite and the root job.
  static constexpr int32_t kWindowPriority = 100;
  static constexpr int32_t kMenuPriority = 110;
  static constexpr int32_t kLiftedWindowPriority = 10001;
  static constexpr int32_t kZoomWindowPriority = 10002;
  static constexpr int32_t kZoomBandPriority = 10001;
  static constexpr int32_t kLetterboxPriority = 82;
  // Where two stands stand.
  static constexpr int32_t kStandPairOffset = 200;

  // The frame host runs the page's frames and holds the devices it plays on;
  // any device may be absent (the headless runner has no window and no
  // sound). It must outlive the performer.
  explicit VelaPerformer(IGFrameHost& host);
  ~VelaPerformer() override;
  VelaPerformer(const VelaPerformer&) = delete;
  VelaPerformer& operator=(const VelaPerformer&) = delete;

  // ---- shown with the game's screen -------------------------------------------------
  void Start();
  void Stop();
  bool IsShown() const { return shown_; }
  IGSprite* GetRootSprite() const { return root_sprite_.get(); }

  // ---- IGPerformer --------------------------------------------------------------------
  void Attach(VelaScenario* engine) override;
  void Detach() override;
  int PerformPage() override;
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode* menu) override;
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode* history) override;
  // The save data's description of the page (the game's adds to it).
  virtual void PageInfo(IGCDBNode*) {}

  // Checks one page without showing it (the script check): its commands,
  // whether its name and text fit the window, and its pictures and stands
  // against the tables. Always 0.
  int CheckPage(VelaScenario* engine, IGCDBNode* page) override;
  // Ends the page at its next round and clears the window's texts; the
  // page formed again after it shows its text at once.
  void LeavePage() override {
    leaving_ = true;
    end_wait_ = true;
    text_at_once_ = true;
  }
  // The page's pictures at once.
  void ShowPage(IGCDBNode* page);

  IGStoryTextWindow* GetTextWindow() const { return window_; }
  IGStoryMenu* GetMenu() const { return menu_; }

  // ---- the planes ----------------------------------------------------------------------
  VelaPlane* CreatePlane(std::string_view name, int32_t priority);
  void RemovePlane(std::string_view name);
  VelaPlane* FindPlane(std::string_view name) const;
  int32_t PlaneCount() const;
  const char* PlaneName(int32_t index) const;
  VelaPlane* PlaneAt(int32_t index) const;

  // ---- the page ------------------------------------------------------------------------
  // The page loop ends at its next check.
  void EndPageWait() { end_wait_ = true; }
  const VelaPageMode& PageMode() const { return mode_; }
  const VelaPageReport& LastPage() const { return report_; }
  // Lays stand slots 0 and 1 out (one stand in the middle, two at -200 and
  // +200) and slides them when their number changes, before or after the
  // scene fade.
  void SlideStands(IGCDBNode* page, IGCDBNode* previous, int32_t ms, bool after);
  // The letterbox of the zoom mode coming or going; the zoom's time.
  int32_t Zoom(IGCDBNode* page, IGCDBNode* previous);
  // The scene fade of the page's settings for a change of these
  // VelaSceneChange bits; waits for it unless the page says "nonwait".
  void SceneFade(IGCDBNode* page, int32_t change);
  // Hides or shows the text window, fading over ms (0: at once).
  void SetWindowVisible(bool hide, int32_t ms);

  // ---- page commands -------------------------------------------------------------------
  VelaResult ProcessEffectCommand(IGCDBNode* line, IGCDBNode* page, bool check_only) {
    return effects_.ProcessEffectCommand(line, page, check_only);
  }
  void ApplyPageEffects(IGCDBNode* page) { effects_.ApplyPageEffects(page); }
  ref_ptr<VelaEffectObject> CreateEffectObject(std::string_view command, bool continual) {
    return effects_.CreateEffectObject(command, continual);
  }
  VelaEffectRunner& Effects() { return effects_; }

  // ---- pictures ------------------------------------------------------------------------
  ref_ptr<IGSprite> LoadBackgroundSprite(int32_t bg, int32_t zoom);
  ref_ptr<IGSprite> LoadCGSprite(int32_t cg, bool mark_seen);
  ref_ptr<IGSprite> LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face, int32_t zoom);

  // ---- IGEffectHost --------------------------------------------------------------------
  VelaScenario* Engine() override { return engine_; }
  int32_t EffectiveSkipLevel() override;
  int32_t PageSkipLevel() override;
  void Step() override;
  bool CanWait() override { return host_.CanWait(); }
  IGSprite* FindSprite(std::string_view name) override;
  void AddEffectJob(IGJob* job) override;
  IGSeMng* SoundEffects() override { return host_.SoundEffects(); }
  IGDisplay* Display() override { return host_.Display(); }

  const VelaVoicePlayer& Voices() const { return voices_; }
  IGFrameHost& Host() const { return host_; }
  // Where the planes' pictures come from; by default the engine's tables
  // through the picture manager (made at Attach).
  void SetPlaneLoader(std::shared_ptr<VelaPlaneLoader> loader) { given_loader_ = std::move(loader); }

 protected:
  // The planes come and go with the screen; a game performer adds its text
  // window and choice menu here, and hands them over.
  virtual void CreatePlanes();
  virtual void DestroyPlanes();
  void SetStoryWidgets(IGStoryTextWindow* window, IGStoryMenu* menu);

  // The handler of each request the story answers itself; the value is
  // ProcessRequest's.
  int HideWindowRequest();
  int AutoplayRequest(bool begin);
  int SkipToMenuRequest();
  int SkipToMenuEndRequest();
  int MuteRequest();
  int HistoryRequest();

 private:
  class Request;
  void CheckStand(VelaScenario* engine, const std::string& id, std::string cloth, int32_t face);
  void RegisterRequests();
  void UnregisterRequests();

  void DeriveMode(IGCDBNode* page);
  void ShowPictures(IGCDBNode* page, IGCDBNode* previous, bool hide);
  void ShowSceneChange(IGCDBNode* page, IGCDBNode* previous, bool hide);
  int32_t ApplyPlanes(IGCDBNode* page, IGCDBNode* previous, int32_t ms);
  void StartVoices(IGCDBNode* page);
  void ShowText(IGCDBNode* page, int32_t* wait);
  void ApplyTextSettings(IGCDBNode* page);
  int WaitForPage(const std::string& text, int32_t wait);
  bool AdvancePressed();
  bool FocusHeldOutside(IGSprite* within) const;
  void RaiseKeyRequests(IGSprite* keys_owner = nullptr);
  void EndPage();
  void FinishWindowEffect();
  bool IsFading() const;
  bool IsIdle();
  void LiftWindow(int32_t priority);
  void LowerWindow();
  void FadeStoryWidgets(uint8_t from, uint8_t to);
  void SlideTo(const int32_t from[2], const int32_t to[2], int32_t ms);
  void PlaceStands(const int32_t x[2]);
  IGCDBNode* Config() const;
  IGCDBNode* System() const;

  IGFrameHost& host_;
  std::shared_ptr<VelaPlaneLoader> given_loader_;
  VelaScenario* engine_ = nullptr;
  ref_ptr<IGSprite> root_sprite_;
  std::unique_ptr<VelaPlanes> planes_;
  IGStoryTextWindow* window_ = nullptr;
  IGStoryMenu* menu_ = nullptr;
  VelaEffectRunner effects_;
  VelaVoicePlayer voices_;
  ref_ptr<VelaMusicRamp> ramp_;
  std::shared_ptr<VelaPlaneLoader> loader_;
  std::vector<std::pair<std::string, ref_ptr<Request>>> requests_;
  VelaPageMode mode_;
  VelaPageReport report_;
  bool end_wait_ = false;
  bool leaving_ = false;
  bool text_at_once_ = false;
  bool window_lifted_ = false;
  bool shown_ = false;
  VelaTimeCounter page_counter_;
};
