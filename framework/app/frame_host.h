// What a frame of the running game offers to the code that waits in it:
// the step that runs one frame, the root job every visible object joins,
// the input and the mouse, the display with its scene transition, and the
// sound managers. Screens, dialogs, the performer and the engine's work of
// every frame take a frame host instead of looking the devices up: the
// running application is one (VelaAppFrameHost), a tool without a window
// puts one together from parts (VelaFrameParts), a test has its fake.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/component/ref_ptr.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/sound.h"

class IGFrameHost {
 public:
  // ---- the frame -----------------------------------------------------------------
  // One frame; throws VelaAppQuitException once a quit was requested.
  virtual void Step() = 0;
  // Whether Step runs frames at all: what would wait on a host that cannot
  // (parts without a step) gives up at once instead of hanging.
  virtual bool CanWait() const { return true; }
  // The window is in front and takes input.
  virtual bool IsActive() = 0;
  // The frame periods of Step while active and while in the background (ms).
  virtual void SetFramePeriods(uint32_t active_ms, uint32_t inactive_ms) = 0;
  // Asks the window to close as its close button does: the player is asked
  // first when the application says so.
  virtual void RequestClose() = 0;

  // ---- what the frame runs and reads (each may be null) ----------------------------
  virtual IGRootJob* RootJob() const = 0;
  virtual IGInput* Input() const = 0;
  virtual IGMouse* Mouse() const = 0;
  virtual IGDisplay* Display() const = 0;
  // The scene fader: the display's transition unless the host has another.
  virtual IGTransition* Transition() const = 0;
  virtual IGPcmDevice* PcmDevice() const = 0;
  virtual IGMusicMng* Music() const = 0;
  virtual IGSeMng* SoundEffects() const = 0;

  // ---- built on the above --------------------------------------------------------
  // What the screen shows now becomes the old picture of the next fade and
  // stays shown while the next scene is built behind it.
  void KeepScreen();
  // Starts the fade and steps until it has finished (nothing without a
  // transition; ended at once on a host that cannot wait).
  void FadeAndWait(IGFaderPlugin* plugin, int32_t ms);
  // Starts the fade and returns; the frames run it.
  void StartFade(IGFaderPlugin* plugin, int32_t ms);
  // Finishes a running fade at once.
  void EndFade();
  bool IsFading() const;
  // The screen shows a kept picture, not the scene (see IGTransition).
  bool IsScreenKept() const;
  // A key or button was newly pressed this frame.
  bool AnyPressed() const;
  // The sprite that holds the input focus (the root job's), or null.
  virtual IGSprite* Focus() const;

 protected:
  ~IGFrameHost() = default;
};

// A frame host put together from parts: the tools that run a story without
// a window, and the benchmarks. Step runs the step given (nothing when
// none is); every device left empty is absent.
class VelaFrameParts : public IGFrameHost {
 public:
  std::function<void()> step;
  ref_ptr<IGRootJob> root;
  ref_ptr<IGInput> input;
  ref_ptr<IGMouse> mouse;
  ref_ptr<IGDisplay> display;
  // The scene fader; the display's transition when left empty.
  ref_ptr<IGTransition> transition;
  ref_ptr<IGPcmDevice> pcm;
  ref_ptr<IGMusicMng> music;
  ref_ptr<IGSeMng> sound_effects;

  void Step() override;
  bool CanWait() const override { return static_cast<bool>(step); }
  bool IsActive() override { return true; }
  void SetFramePeriods(uint32_t, uint32_t) override {}
  void RequestClose() override {}
  IGRootJob* RootJob() const override { return root.get(); }
  IGInput* Input() const override { return input.get(); }
  IGMouse* Mouse() const override { return mouse.get(); }
  IGDisplay* Display() const override { return display.get(); }
  IGTransition* Transition() const override;
  IGPcmDevice* PcmDevice() const override { return pcm.get(); }
  IGMusicMng* Music() const override { return music.get(); }
  IGSeMng* SoundEffects() const override { return sound_effects.get(); }
};

// The frame host of the application running now (the application itself),
// or null: the one way to reach the running game's frame from outside it.
IGFrameHost* VelaAppFrameHost();
