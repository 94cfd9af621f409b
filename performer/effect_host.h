// What the page commands and their running effect objects need of the
// performer that shows the page.
#pragma once

#include <cstdint>
#include <string_view>

class VelaScenario;
class IGDisplay;
class IGJob;
class IGSeMng;
class IGSprite;

class IGEffectHost {
 public:
  virtual VelaScenario* Engine() = 0;
  // The skip levels of the page being shown: the effective level (the
  // engine's, capped by the page) and the page level (the engine's, or 0
  // on a page that cannot be skipped).
  virtual int32_t EffectiveSkipLevel() = 0;
  virtual int32_t PageSkipLevel() = 0;
  // One frame of the application.
  virtual void Step() = 0;
  // Whether Step runs frames at all (the frame host's CanWait).
  virtual bool CanWait() { return true; }
  // The performer's sprite of that name (a plane), or null.
  virtual IGSprite* FindSprite(std::string_view name) = 0;
  // Puts a running effect object into the display's job tree.
  virtual void AddEffectJob(IGJob* job) = 0;
  // The devices; either may be null (no sound, no display).
  virtual IGSeMng* SoundEffects() = 0;
  virtual IGDisplay* Display() = 0;

 protected:
  ~IGEffectHost() = default;
};
