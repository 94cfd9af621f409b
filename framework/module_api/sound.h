// The sound devices supplied by the sound module (extended with the sound
// subsystem): the PCM device and the music and sound-effect managers.
#pragma once

#include "framework/component/unknown.h"

class IGPcmDevice : public IUnknown {
 public:
  // window: the platform window the device plays for.
  virtual VelaResult Init(void* window) = 0;
};

class IGMusicMng : public IUnknown {
 public:
  virtual VelaResult Init(IGPcmDevice* device) = 0;
  // Per-frame work: fades, streaming.
  virtual void Frame() = 0;
};

class IGSeMng : public IUnknown {
 public:
  virtual VelaResult Init(IGPcmDevice* device) = 0;
  virtual void Frame() = 0;
};
