/*
 * Resolves a face name to an installed font file through fontconfig. FaceFamilies picks the family
 * list: a lock-guarded table of runtime overrides first, then the fixed built-in table, else the
 * face name alone. FindFontForFace tries each family through FindFontFamily, which lists every
 * style of that family and keeps the one nearest an upright regular outline, and otherwise falls
 * back to a Japanese-covering font. fontconfig is initialised lazily on the first lookup.
 */
#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {

namespace {

// The Windows faces the game names, and what stands in for them.
const std::map<std::string, std::vector<std::string>>& BuiltInFaces() {
  static const std::map<std::string, std::vector<std::string>> faces = {
      {"ＭＳ ゴシック", {"IPAGothic", "Noto Sans Mono CJK JP"}},
      {"ＭＳ Ｐゴシック", {"IPAPGothic", "Noto Sans CJK JP"}},
      {"ＭＳ 明朝", {"IPAMincho", "Noto Serif CJK JP"}},
      {"ＭＳ Ｐ明朝", {"IPAPMincho", "Noto Serif CJK JP"}},
  };
  return faces;
}

// Guards only ChangedFaces; the built-in table is constant after its first use.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, std::vector<std::string>>& ChangedFaces() {
  static std::map<std::string, std::vector<std::string>> faces;
  return faces;
}

// fontconfig's configuration is loaded once for the process.
bool Ready() {
  // A function-local static, so FcInit runs once even when first called from several threads.
  static const bool ready = FcInit() == FcTrue;
  return ready;
}

std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value ? reinterpret_cast<const char*>(value)
                                                                                  : "";
}

int IntOf(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool RefOf(FcPattern* pattern, const std::string& family, FontFileRef* out) {
  std::string path = StringOf(pattern, FC_FILE);
  if (path.empty()) return false;
  out->path = path;
  out->index = IntOf(pattern, FC_INDEX, 0);
  // A family asked for is reported as asked; an empty one takes the matched font's own family
  // name.
  out->family = family.empty() ? StringOf(pattern, FC_FAMILY) : family;
  return true;
}

// How far a listed style is from an upright regular outline font.
int StyleDistance(FcPattern* pattern) {
  FcBool outline = FcTrue;
  FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline);
  // Bitmap fonts are pushed far behind any outline font, and a slant outweighs a weight gap: a
  // bold upright face (weight 200 against regular 80) scores 120, a regular italic 1000.
  int distance = outline ? 0 : 100000;
  distance += std::abs(IntOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR);
  distance += IntOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1000 : 0;
  return distance;
}

// Any installed font that covers Japanese.
bool FindJapaneseFallback(FontFileRef* out) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // The configuration and default substitutions fill in the pattern first, so the match sees the
  // user's settings and default values.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = match && RefOf(match, "", out);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

void SetFaceFamilies(const std::string& face, const std::vector<std::string>& families) {
  std::lock_guard<std::mutex> hold(TableLock());
  if (families.empty())
    ChangedFaces().erase(face);
  else
    ChangedFaces()[face] = families;
}

std::vector<std::string> FaceFamilies(const std::string& face) {
  std::lock_guard<std::mutex> hold(TableLock());
  if (auto changed = ChangedFaces().find(face); changed != ChangedFaces().end()) return changed->second;
  if (auto known = BuiltInFaces().find(face); known != BuiltInFaces().end()) return known->second;
  return {face};
}

bool FindFontFamily(const std::string& family, FontFileRef* out) {
  if (!Ready() || family.empty()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_OUTLINE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcPattern* best = nullptr;
  int best_distance = 0;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    int distance = StyleDistance(fonts->fonts[i]);
    // Strict less-than keeps the first listed font on a tie.
    if (!best || distance < best_distance) {
      best = fonts->fonts[i];
      best_distance = distance;
    }
  }
  // RefOf copies the strings out before the font set that owns best is destroyed below.
  bool found = best && RefOf(best, family, out);
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

bool FindFontForFace(const std::string& face, FontFileRef* out) {
  for (const std::string& family : FaceFamilies(face))
    if (FindFontFamily(family, out)) return true;
  // Ready is checked here because the fallback does not call it itself.
  return Ready() && FindJapaneseFallback(out);
}

}  // namespace platform
