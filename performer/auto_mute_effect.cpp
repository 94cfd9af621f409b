/*
 * Decides on each page whether the target sound should be muted, by matching the page's true-name
 * list against this effect's true_name. It pushes that state to the target on every Update and
 * every frame, through a lookup by id. Finishing unmutes the target before marking the object
 * finished.
 */
#include "performer/auto_mute_effect.h"

#include "base/sjis.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

namespace {

constexpr std::string_view kNameSeparator = "＠";

// Whether one of the true names joined by "＠" is name; the text is walked
// a character at a time, so a trail byte never starts a separator.
bool Speaks(std::string_view true_names, std::string_view name) {
  size_t start = 0;
  // The loop runs one position past the last byte so that the final name is compared as well:
  // "A＠B" matches "B". An empty name matches an empty field, such as between two separators.
  for (size_t i = 0; i <= true_names.size();) {
    const bool at_end = i == true_names.size();
    if (at_end || true_names.substr(i, kNameSeparator.size()) == kNameSeparator) {
      if (true_names.substr(start, i - start) == name) return true;
      if (at_end) return false;
      i += kNameSeparator.size();
      start = i;
      continue;
    }
    // Steps over a whole multibyte character, so the separator is only ever compared at character
    // starts.
    i += vela_sjis::CharLength(true_names, i);
  }
  return false;
}

}  // namespace

VelaAutoMuteEffect::VelaAutoMuteEffect(SoundLookup lookup) : lookup_(std::move(lookup)) {}

void VelaAutoMuteEffect::Update(IGCDBNode* node, IGCDBNode* page) {
  if (IsFinished()) return;
  if (!node) {
    Finish();
    return;
  }
  target_ = vela_cdb::ReadString(node, "param/target_id");
  true_name_ = vela_cdb::ReadString(node, "param/true_name");
  // On the node's first frame, when sys/lifetime is 0, usr/start_vol is set to 0.
  if (vela_cdb::ReadLong(node, "sys/lifetime") == 0) vela_cdb::WriteLong(node, "usr/start_vol", 0);
  muting_ = Speaks(vela_cdb::ReadString(page, vela_page_key::kTrueName), true_name_);
  Apply();
}

void VelaAutoMuteEffect::Apply() {
  // With no lookup, or no running target, nothing happens; Tick tries again on the next frame.
  if (VelaSoundEffect* sound = lookup_ ? lookup_(target_) : nullptr) sound->SetMuted(muting_);
}

void VelaAutoMuteEffect::Finish() {
  muting_ = false;
  Apply();
  MarkFinished();
}
