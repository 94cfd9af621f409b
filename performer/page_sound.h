// A page's sound: the voices it starts (the voice player, with the volumes
// of the player's settings) and its music, which goes on across pages and
// whose page volume may glide from one page's value to the next.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/job_base.h"
#include "framework/module_api/sound.h"
#include "storage/cdb.h"

// The voices started for the current page.
class VelaVoicePlayer {
 public:
  // Stops every voice at once and forgets them.
  void Clear();
  void Add(ref_ptr<IGPcmVoice> voice) { voices_.push_back(std::move(voice)); }
  // Starts every voice together.
  void PlayAll();
  void FadeOutAll(uint32_t ms);
  bool IsAnyPlaying() const;
  size_t Count() const { return voices_.size(); }
  IGPcmVoice* At(size_t index) const { return voices_[index].get(); }

 private:
  std::vector<ref_ptr<IGPcmVoice>> voices_;
};

// The volume of a page's voice: the page volume (hundredths of a decibel)
// under the player's voice step, and under the speaker's own step when the
// voice has a speaker (speaker: its true name, empty for none). The result is
// held to silent .. full whatever the page volume.
int32_t VelaPageVoiceVolume(IGCDBNode* config, int32_t page_volume, std::string_view speaker);

// Opens the page's voices into the player (emptied first): the files and the
// true names split at "＠", each file i as "voice/" + file with the volume of
// true name i. When the hero has been renamed ("namemod/enable" of the local
// CDB), a ".wav" voice is first looked for as its "b.wav" variant. A file that
// does not open is left out without a message.
void VelaOpenPageVoices(VelaVoicePlayer& player, IGPcmDevice* device, std::string_view true_names,
                        std::string_view files, int32_t page_volume, IGCDBNode* config, IGCDBNode* local);

// The music's page volume gliding to a target: a job that sets it each
// frame, and the target once the time has passed.
class VelaMusicRamp final : public VelaJob {
 public:
  void SetMusic(IGMusicMng* music) { music_ = music; }
  void Start(int32_t from, int32_t to, int32_t ms);
  // The target at once, and the ramp ends.
  void Complete();
  bool IsRunning() const { return running_; }
  void OnFrame() override;

 private:
  ref_ptr<IGMusicMng> music_;
  int32_t from_ = 0;
  int32_t to_ = 0;
  int32_t duration_ = 0;
  bool running_ = false;
  VelaTimeCounter counter_;
};

// The music of a page after the previous one (null: none): the same number
// with another volume glides the volume; another number plays that piece
// from the table ("music/<n>"), at the page's volume; number 0, or a number
// without a table entry, stops the music with the page's fade-out.
void VelaPlayPageMusic(IGMusicMng* music, VelaMusicRamp& ramp, IGCDBNode* table, IGCDBNode* page, IGCDBNode* previous);
