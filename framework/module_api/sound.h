// The sound devices supplied by the sound module: the PCM device with its
// voices, the music manager and the sound-effect manager.
//
// Volumes are in hundredths of a decibel: 0 is full level, kVelaVolumeSilent
// (-10000) and anything below it is silence; values above 0 act as 0. Times
// are in milliseconds. Sound files are named by their logical names
// ("se/se_select01.wav") and read through the stream manager, so they may lie
// in folders or archives. All operations belong to the game thread.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"

inline constexpr int32_t kVelaVolumeFull = 0;
inline constexpr int32_t kVelaVolumeSilent = -10000;

// Flags of Open, Play and Register.
// Keep the decoded sound in memory for the next plays of the same name (short
// sounds played often, such as the sounds of buttons).
inline constexpr uint32_t kVelaSoundKeep = 0x1;
// Play again from the start position each time the end is reached.
inline constexpr uint32_t kVelaSoundLoop = 0x2;
// Open: a missing file is not reported (for callers that try names which may
// not exist, such as a voice's variant for a renamed hero). Damaged files are
// reported all the same.
inline constexpr uint32_t kVelaSoundQuiet = 0x4;

// One sound: opened from a file, then played with its own volume and fades.
// Releasing the last reference stops it at once.
class IGPcmVoice : public IUnknown {
 public:
  // Opens the file (flags: kVelaSoundKeep, kVelaSoundQuiet or 0). A file that
  // is missing or not a readable WAV or Ogg Vorbis sound is reported once per
  // name and gives a negative result; the voice then stays silent.
  virtual VelaResult Open(const char* name, uint32_t flags) = 0;
  virtual void SetVolume(int32_t volume) = 0;
  virtual int32_t GetVolume() = 0;
  // Where playing begins, in ms from the start of the sound; a loop returns
  // here. A position at or beyond the end means the start.
  virtual void SetStartPosition(uint32_t ms) = 0;
  // Starts the opened sound from the start position (flags: kVelaSoundLoop or
  // 0); a playing voice starts again. Voices started between two frames of
  // the device start together, on the same sample, at the next frame.
  virtual VelaResult Play(uint32_t flags) = 0;
  // From silence (before Play) or the present level up to full level.
  virtual void FadeIn(uint32_t ms) = 0;
  // Down to silence, then the voice stops; 0 stops at once.
  virtual void FadeOut(uint32_t ms) = 0;
  // From Play until the end of the sound (never, for a loop) or the stop.
  virtual bool IsPlaying() = 0;
};

class IGPcmDevice : public IUnknown {
 public:
  // Opens the sound output. window: the platform window (unused by the SDL
  // output). Negative without an audio device: the program then runs silent.
  virtual VelaResult Init(void* window) = 0;
  // The level of everything the device plays (kVelaVolumeSilent when muted).
  virtual void SetMasterVolume(int32_t volume) = 0;
  virtual int32_t GetMasterVolume() = 0;
  // A new voice, with a reference for the caller.
  virtual VelaResult CreateVoice(IGPcmVoice** out) = 0;
  // Per-frame work: reads and decodes ahead for the playing voices and starts
  // the voices played since the last frame.
  virtual void Frame() = 0;
};

// One piece of music at a time; the piece before fades out while the next one
// fades in. Its level is the music volume combined with the page volume.
class IGMusicMng : public IUnknown {
 public:
  virtual VelaResult Init(IGPcmDevice* device) = 0;
  // Plays the file from start_ms (fading in over fade_in_ms; looping back to
  // start_ms when loop is set); the music that was playing fades out over
  // fade_out_ms (0: stops at once). Negative when the file cannot be played;
  // the music before stops all the same.
  virtual VelaResult Play(const char* name, bool loop, uint32_t fade_in_ms, uint32_t fade_out_ms,
                          uint32_t start_ms) = 0;
  // Fades the music out over fade_out_ms; 0 stops it at once.
  virtual void Stop(uint32_t fade_out_ms) = 0;
  // Whether the current piece plays (a piece fading out after Stop or a new
  // Play does not count).
  virtual bool IsPlaying() = 0;
  // The music volume (from the settings).
  virtual void SetVolume(int32_t volume) = 0;
  virtual int32_t GetVolume() = 0;
  // The page volume (from the story's pages).
  virtual void SetPageVolume(int32_t volume) = 0;
  virtual int32_t GetPageVolume() = 0;
  // Per-frame work: lets go of the pieces that have ended.
  virtual void Frame() = 0;
};

// Sound effects, each played under a handle (never 0). Registered effects are
// played by id. An effect's level is the effect volume combined with its own.
class IGSeMng : public IUnknown {
 public:
  virtual VelaResult Init(IGPcmDevice* device) = 0;
  // Gives the file an id (flags: kVelaSoundKeep keeps it decoded in memory,
  // loading it now). A later Register of the same id replaces it.
  virtual VelaResult Register(int32_t id, const char* name, uint32_t flags) = 0;
  // Per-frame work: lets go of the effects that have ended.
  virtual void Frame() = 0;
  // Plays the file (flags: kVelaSoundLoop, kVelaSoundKeep or 0); *handle
  // (when given) receives its handle, or 0 when it cannot be played.
  virtual VelaResult Play(const char* name, uint32_t flags, uint32_t* handle) = 0;
  // Plays the file registered under id, with its registered flags and these.
  virtual VelaResult PlayId(int32_t id, uint32_t flags, uint32_t* handle) = 0;
  // Fades the effect out over fade_out_ms; 0 stops it at once.
  virtual void Stop(uint32_t handle, uint32_t fade_out_ms) = 0;
  virtual bool IsPlaying(uint32_t handle) = 0;
  // Lets a just started effect rise from silence over ms.
  virtual void FadeIn(uint32_t handle, uint32_t ms) = 0;
  // The effect volume (from the settings).
  virtual void SetEffectVolume(int32_t volume) = 0;
  virtual int32_t GetEffectVolume() = 0;
  // Silences every effect, those playing and those to come, until Unmute.
  virtual void Mute() = 0;
  virtual void Unmute() = 0;
  virtual bool IsMuted() = 0;
  // One effect's own volume.
  virtual void SetVolume(uint32_t handle, int32_t volume) = 0;
};
