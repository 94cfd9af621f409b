/*
 * Derives a page's mode from its flag. SplitWords breaks the flag at commas, and the first word
 * picks a branch that sets skippability, skip cap, wait time, automatic progress and whether the
 * page ends its message. Pages of kinds other than "w" and "a" are then made automatic by the
 * engine's auto play, if they carry no wait. The CDB overload only collects the context and the
 * flag for the string overload. VelaAutoWaitTime sums a base time and per-character costs, and
 * VelaFindSceneChange compares a page with the previous one into VelaSceneChange bits.
 */
#include "performer/page_mode.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/sjis.h"
#include "base/string_format.h"
#include "performer/planes_apply.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// At most kMaxWords words are kept, and each word is cut to kMaxWordLength bytes before it is
// trimmed.
constexpr size_t kMaxWords = 11;
constexpr size_t kMaxWordLength = 127;

std::vector<std::string> SplitWords(std::string_view flag) {
  std::vector<std::string> words;
  size_t start = 0;
  // The "<=" lets a trailing comma yield a final empty word: "a," gives "a" and "".
  while (start <= flag.size() && words.size() < kMaxWords) {
    size_t comma = flag.find(',', start);
    std::string_view word =
        flag.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    words.push_back(vela_ascii::Trim(word.substr(0, kMaxWordLength)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return words;
}

bool IsWord(const std::string& word, std::string_view short_name, std::string_view long_name) {
  return vela_ascii::EqualsNoCase(word, short_name) || vela_ascii::EqualsNoCase(word, long_name);
}

// A word of the "see below" kind: "auto" makes the page automatic, any other
// word is the wait time; a missing word changes nothing.
void ApplyTimeWord(const std::vector<std::string>& words, size_t index, VelaPageMode& mode) {
  if (index >= words.size()) return;
  if (vela_ascii::EqualsNoCase(words[index], "auto")) {
    mode.automatic = true;
    mode.wait_ms = 0;
    return;
  }
  // atoi yields 0 for a non-numeric word, so such a word leaves the page with no wait.
  mode.wait_ms = std::atoi(words[index].c_str());
}

}  // namespace

VelaPageMode VelaDerivePageMode(std::string_view pageflag, const VelaPageModeContext& context) {
  VelaPageMode mode;
  // An unread page under read-only skipping starts with cap 2. The later std::min calls keep
  // whichever cap is lower.
  if (context.skip_read_only && !context.read_before) mode.skip_cap = kVelaUnreadSkipCap;
  const std::vector<std::string> words = SplitWords(pageflag);
  const std::string first = words.empty() ? std::string() : words[0];
  const auto word = [&words](size_t i) { return i < words.size() ? words[i] : std::string(); };
  bool follows_auto_play = true;
  if (vela_ascii::EqualsNoCase(first, "page")) {
    ApplyTimeWord(words, 1, mode);
  } else if (IsWord(first, "s", "stop")) {
    // With the unread cap of 2 already set, "s" still lowers it to 1.
    mode.skip_cap = std::min(mode.skip_cap, 1);
    ApplyTimeWord(words, 1, mode);
  } else if (IsWord(first, "p", "pause")) {
    // "p,false,300" gives a page that cannot be skipped, with a cap of at most 1, a 300 ms wait,
    // and a message that does not end.
    if (vela_ascii::EqualsNoCase(word(1), "false")) {
      mode.skippable = false;
      mode.skip_cap = std::min(mode.skip_cap, 1);
    }
    ApplyTimeWord(words, 2, mode);
    mode.ends_message = false;
  } else if (IsWord(first, "w", "wait")) {
    mode.skippable = false;
    mode.skip_cap = 0;
    mode.wait_ms = kVelaWaitPageMs;
    // Word 1 replaces the 700 ms default. "w,auto" instead makes the page automatic with no wait.
    ApplyTimeWord(words, 1, mode);
    follows_auto_play = false;
  } else if (IsWord(first, "a", "auto")) {
    // Only a literal "true" keeps the page skippable. "a" alone gives a page that cannot be
    // skipped, with cap 0.
    mode.skippable = vela_ascii::EqualsNoCase(word(1), "true");
    if (!mode.skippable) mode.skip_cap = 0;
    mode.automatic = true;
    follows_auto_play = false;
  }
  // With auto play on, "page" becomes automatic but "page,500" does not, because its wait is not
  // 0. "w" and "a" pages never take this path.
  if (context.auto_play && follows_auto_play && mode.wait_ms == 0) mode.automatic = true;
  return mode;
}

VelaPageMode VelaDerivePageMode(IGCDBNode* page, IGCDBNode* config, IGCDBNode* system) {
  VelaPageModeContext context;
  context.read_before = ReadLong(page, vela_page_key::kReadFlag) != 0;
  context.skip_read_only = ReadString(config, "avg/message_skip") == "readonly";
  context.auto_play = ReadLong(system, vela_system_key::kAutoPlayState) != 0;
  return VelaDerivePageMode(ReadString(page, vela_page_key::kPageFlag), context);
}

// Half-width characters cost a pause of their own; full-width digits and
// letters the least; kana and the first kanji more, the later kanji most.
int32_t VelaAutoWaitTime(std::string_view text, int32_t speed) {
  // At speed 0, a single half-width character costs 1700 + 40 + 50 = 1790 ms. Speed 5 raises the
  // base alone to 3200 ms.
  const int32_t s = std::clamp(speed, -5, 5);
  int32_t total = 1700 + 300 * s;
  for (size_t i = 0; i < text.size();) {
    const size_t length = vela_sjis::CharLength(text, i);
    uint32_t code = static_cast<unsigned char>(text[i]);
    // A two-byte character is classed by its lead byte shifted left by 8 and ORed with the trail
    // byte.
    if (length == 2) code = code << 8 | static_cast<unsigned char>(text[i + 1]);
    i += length;
    // Half-width characters pay both the 40-based and the 50-based cost.
    if (code < 0x00FF)
      total += (5 * s + 40) + (5 * s + 50);
    else if (code < 0x824F)
      total += 5 * s + 50;
    else if (code < 0x829E)
      total += 5 * s + 40;
    else if (code < 0x939E)
      total += 10 * s + 70;
    else
      total += 10 * s + 140;
  }
  return total;
}

namespace {

struct Stand {
  std::string name, cloth;
  int32_t face = 0;
  bool operator==(const Stand&) const = default;
};

// A slot as the page shows it: empty when it has no name, or when the page
// is in the zoom mode and the slot is not the first.
Stand ReadStand(IGCDBNode* page, int32_t slot) {
  Stand stand;
  if (!page) return stand;
  // In zoom mode, only slot 0 is read. Every other slot compares as empty.
  if (ReadLong(page, vela_page_key::kZoomMode) != 0 && slot != 0) return stand;
  const std::string base = VelaFormat(vela_page_key::kStandSlot, slot) + "/";
  stand.name = ReadString(page, base + "name");
  // A slot without a name returns a default Stand, so any leftover cloth or face values do not
  // count.
  if (stand.name.empty()) return Stand{};
  stand.cloth = ReadString(page, base + "cloth");
  stand.face = ReadLong(page, base + "face");
  return stand;
}

bool StandsDiffer(IGCDBNode* page, IGCDBNode* previous) {
  // A change of zoom mode counts as a stand change even when every slot reads the same.
  if (ReadLong(page, vela_page_key::kZoomMode) != ReadLong(previous, vela_page_key::kZoomMode)) return true;
  for (int32_t slot = 0; slot < kVelaStandSlots; ++slot)
    if (!(ReadStand(page, slot) == ReadStand(previous, slot))) return true;
  return false;
}

}  // namespace

int32_t VelaFindSceneChange(IGCDBNode* page, IGCDBNode* previous, bool window_visible, bool history_open) {
  int32_t flags = 0;
  if (!history_open) {
    const bool hide = ReadLong(page, vela_page_key::kWindowHide) != 0;
    // hide equal to window_visible means the window must toggle: either the page hides a shown
    // window, or it shows a hidden one.
    if (hide == window_visible) flags |= kSceneChangeWindow;
  }
  const int32_t cg = ReadLong(page, vela_page_key::kCgNo);
  // With no previous page, the CG bit is always set.
  if (!previous || ReadLong(previous, vela_page_key::kCgNo) != cg) flags |= kSceneChangeCG;
  // The background and the stands are compared only when the page shows no CG. A previous page
  // with a CG always sets the background bit.
  if (cg == 0) {
    if (!previous || ReadLong(previous, vela_page_key::kCgNo) != 0 ||
        ReadLong(previous, vela_page_key::kBgNo) != ReadLong(page, vela_page_key::kBgNo) ||
        ReadLong(previous, vela_page_key::kZoomMode) != ReadLong(page, vela_page_key::kZoomMode))
      flags |= kSceneChangeBg;
    if (StandsDiffer(page, previous)) flags |= kSceneChangeStands;
  }
  if (ReadString(page, vela_page_key::kOverlapName) != ReadString(previous, vela_page_key::kOverlapName))
    flags |= kSceneChangeOverlay;
  return flags;
}
