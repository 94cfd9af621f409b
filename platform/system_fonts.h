// Finding the installed font file behind a face name.
//
// The game names Windows faces ("ＭＳ ゴシック", "ＭＳ Ｐゴシック",
// "ＭＳ Ｐ明朝"). A table maps each face to a list of font families tried in
// order; the built-in entries name the IPA fonts, then Noto CJK. A face not
// in the table is looked up as a family of its own name. When nothing in the
// list is installed, any font that covers Japanese is taken. Names here are
// UTF-8; fontconfig does the looking.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FontFileRef {
  std::string path;
  int index = 0;       // the face inside a collection file
  std::string family;  // the family found
};

// Replaces the families of a face (an empty list restores the built-in
// entry, or removes a face that has none).
void SetFaceFamilies(const std::string& face, const std::vector<std::string>& families);
// The families tried for a face, in order (the face itself when the table has
// no entry for it).
std::vector<std::string> FaceFamilies(const std::string& face);

// The regular style of the first installed family in the face's list, else a
// Japanese fallback. False when no font can be found at all.
bool FindFontForFace(const std::string& face, FontFileRef* out);
// The regular style of exactly this family; false when it is not installed.
bool FindFontFamily(const std::string& family, FontFileRef* out);

}  // namespace platform
