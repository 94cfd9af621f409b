/*
 * Splits a page's voice-file list and speaker list at the same separator and opens each voice on
 * the PCM device. When the hero has been renamed, the "b.wav" variant is tried first. Each voice
 * gets a volume from the config's voice and speaker steps, and all of them go to a player that
 * starts, fades and stops them together. For music, the page's number is compared with the
 * previous page's. The same piece only glides its page volume through the ramp job, another piece
 * is played from the table, and no piece stops the music.
 */
#include "performer/page_sound.h"

#include <algorithm>
#include <string>

#include "base/sjis.h"
#include "base/string_format.h"
#include "scenario/config.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// Both lists are split at this separator, so entry i of the file list pairs with entry i of the
// true-name list.
constexpr std::string_view kVoiceSeparator = "＠";
// Suffix of the config key used as the step of any speaker that has no "volume/name/<name>" entry
// of its own.
constexpr std::string_view kOtherSpeakers = "その他";

// Empty text gives no parts, but any other text gives at least one part, and adjacent, leading or
// trailing separators give empty parts. For example, "a＠＠b" gives "a", "", "b". Empty parts keep
// files and names paired by index.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  // The separator is a two-byte character: a match must start on a
  // character, never inside one.
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, separator.size()) == separator) {
      parts.emplace_back(text.substr(start, i - start));
      i += separator.size();
      start = i;
      continue;
    }
    i += vela_sjis::CharLength(text, i);
  }
  // The text after the last separator becomes the last part; when no separator matched, this is
  // the whole text.
  parts.emplace_back(text.substr(std::min(start, text.size())));
  return parts;
}

// The variant for a renamed hero: "b" before ".wav".
std::string RenamedVariant(const std::string& name) {
  constexpr std::string_view kWav = ".wav";
  // A name that does not end in exactly ".wav" gives an empty string, which the caller reads as no
  // variant. For example, "voice/a01.wav" becomes "voice/a01b.wav".
  if (name.size() < kWav.size() || name.compare(name.size() - kWav.size(), kWav.size(), kWav) != 0) return {};
  return name.substr(0, name.size() - kWav.size()) + "b.wav";
}

// Returns null when the device cannot create a voice or the file does not open. The voice is held
// by the ref_ptr before Open, so a failed Open drops it through that ref_ptr.
ref_ptr<IGPcmVoice> OpenVoice(IGPcmDevice* device, const std::string& name) {
  IGPcmVoice* raw = nullptr;
  if (Failed(device->CreateVoice(&raw)) || !raw) return nullptr;
  ref_ptr<IGPcmVoice> voice = ref_ptr<IGPcmVoice>::Adopt(raw);
  if (Failed(voice->Open(name.c_str(), kVelaSoundQuiet))) return nullptr;
  return voice;
}

}  // namespace

void VelaVoicePlayer::Clear() {
  // Each voice is faded out with 0 ms, which stops it at once, before the list is emptied.
  for (auto& voice : voices_) voice->FadeOut(0);
  voices_.clear();
}

void VelaVoicePlayer::PlayAll() {
  for (auto& voice : voices_) voice->Play(0);
}

void VelaVoicePlayer::FadeOutAll(uint32_t ms) {
  for (auto& voice : voices_) voice->FadeOut(ms);
}

bool VelaVoicePlayer::IsAnyPlaying() const {
  // With no voices, this is false.
  return std::any_of(voices_.begin(), voices_.end(), [](const ref_ptr<IGPcmVoice>& v) { return v->IsPlaying(); });
}

int32_t VelaPageVoiceVolume(IGCDBNode* config, int32_t page_volume, std::string_view speaker) {
  int32_t speaker_step = 0;
  // An empty speaker keeps step 0. A speaker without its own entry falls back to the shared
  // kOtherSpeakers entry.
  if (!speaker.empty()) {
    IGCDBDataLong* own = FindLong(config, "volume/name/" + std::string(speaker));
    speaker_step = own ? own->Get() : ReadLong(config, "volume/name/" + std::string(kOtherSpeakers));
  }
  const int32_t volume = VelaVoiceVolume(page_volume, ReadLong(config, "volume/voice"), speaker_step);
  // A page volume above full (or below silent) would leave the range the
  // sound devices take.
  return std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
}

void VelaOpenPageVoices(VelaVoicePlayer& player, IGPcmDevice* device, std::string_view true_names,
                        std::string_view files, int32_t page_volume, IGCDBNode* config, IGCDBNode* local) {
  // The player is emptied even when there is no device, so a null device leaves the page with no
  // voices.
  player.Clear();
  if (!device) return;
  const std::vector<std::string> names = SplitAt(true_names, kVoiceSeparator);
  const std::vector<std::string> voices = SplitAt(files, kVoiceSeparator);
  const bool renamed = ReadLong(local, vela_local_key::kNamesChanged) != 0;
  for (size_t i = 0; i < voices.size(); ++i) {
    // Empty entries, such as those from doubled separators, are skipped, but the index i still
    // advances so later files keep their names.
    if (voices[i].empty()) continue;
    const std::string name = "voice/" + voices[i];
    ref_ptr<IGPcmVoice> voice;
    if (renamed) {
      std::string variant = RenamedVariant(name);
      if (!variant.empty()) voice = OpenVoice(device, variant);
    }
    // Without the variant, or when it does not open, the plain name is tried.
    if (!voice) voice = OpenVoice(device, name);
    if (!voice) continue;
    // A file without a matching true name (more files than names) gets the volume of no speaker.
    voice->SetVolume(VelaPageVoiceVolume(config, page_volume, i < names.size() ? names[i] : std::string()));
    player.Add(std::move(voice));
  }
}

// ---- music --------------------------------------------------------------------------

void VelaMusicRamp::Start(int32_t from, int32_t to, int32_t ms) {
  from_ = from;
  to_ = to;
  duration_ = ms;
  running_ = true;
  // Resetting the counter and running one frame at once sets the volume to from right away. A
  // duration of 0 or less completes in this first frame and sets to.
  counter_.Set(0, 0);
  OnFrame();
}

void VelaMusicRamp::Complete() {
  // Only a running ramp sets its target, so a second call, or one on an idle ramp, leaves the
  // volume alone.
  if (!running_) return;
  running_ = false;
  if (music_) music_->SetPageVolume(to_);
}

void VelaMusicRamp::OnFrame() {
  if (!running_) return;
  const int32_t elapsed = counter_.Get();
  if (elapsed >= duration_) {
    Complete();
    return;
  }
  // This is reached only while elapsed < duration. For example, from -1000 to 0 over 500 ms gives
  // -500 at 250 ms.
  const double x = static_cast<double>(elapsed) / duration_;
  if (music_) music_->SetPageVolume(static_cast<int32_t>((1 - x) * from_ + x * to_));
}

void VelaPlayPageMusic(IGMusicMng* music, VelaMusicRamp& ramp, IGCDBNode* table, IGCDBNode* page, IGCDBNode* previous) {
  if (!music) return;
  const int32_t number = ReadLong(page, vela_page_key::kMusicNo);
  // With no previous page, before is -1, so a page with number 0 still reaches Stop below.
  const int32_t before = previous ? ReadLong(previous, vela_page_key::kMusicNo) : -1;
  // Negative fade times read as 0.
  const uint32_t fade_out = static_cast<uint32_t>(std::max(0, ReadLong(page, vela_page_key::kMusicFadeOut)));
  if (number != 0 && number == before) {
    const int32_t volume = ReadLong(page, vela_page_key::kMusicVolume);
    const int32_t old_volume = ReadLong(previous, vela_page_key::kMusicVolume);
    // The glide takes the page's volume-change time. An equal volume leaves the playing piece
    // untouched.
    if (volume != old_volume) ramp.Start(old_volume, volume, ReadLong(page, vela_page_key::kMusicVolumeChange));
    return;
  }
  IGCDBNode* entry = number != 0 && table ? table->FindNode(VelaFormat("music/%d", number)) : nullptr;
  if (entry) {
    int32_t from = ReadLong(page, vela_page_key::kMusicFrom);
    // A page start of 0 means the table entry's start position.
    if (from == 0) from = ReadLong(entry, "start_pos");
    const std::string name = "music/" + ReadString(entry, "filename");
    const uint32_t fade_in = static_cast<uint32_t>(std::max(0, ReadLong(page, vela_page_key::kMusicFadeIn)));
    music->Play(name.c_str(), ReadLong(entry, "loop") != 0, fade_in, fade_out,
                static_cast<uint32_t>(std::max(0, from)));
    // A new piece gets the page volume at once, with no glide.
    music->SetPageVolume(ReadLong(page, vela_page_key::kMusicVolume));
    return;
  }
  // No piece (or none in the table): the music stops, unless none played.
  if (before == 0) return;
  music->Stop(fade_out);
}
