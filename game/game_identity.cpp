#include "game/game_identity.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/sjis.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/text_codec.h"

namespace {

constexpr char kSection[] = "game";
constexpr char kConfigFile[] = "config.cfg";
constexpr char kMadeIdentificationPrefix[] = "VELA:";

// A value as the author wrote it: UTF-8 (what editors save today) becomes
// the program's Shift-JIS; anything else is taken as Shift-JIS already.
std::string ProgramText(const std::string& value) {
  std::string converted;
  size_t bad = 0;
  return platform::Utf8ToCp932Exact(value, &converted, &bad) ? converted : value;
}

// At most limit bytes, never ending inside a two-byte character.
std::string CutAtCharacter(const std::string& text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + vela_sjis::CharLength(text, end);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t comma = list.find(',', begin);
    if (comma == std::string::npos) comma = list.size();
    std::string item = vela_ascii::Trim(std::string_view(list).substr(begin, comma - begin));
    if (!item.empty()) items.push_back(std::move(item));
    begin = comma + 1;
  }
  return items;
}

// The last component of a path ("/games/my game/" gives "my game").
std::string LastComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string VelaGameIdentity::Caption() const { return title + "(Ver." + version + ")"; }

bool VelaGameIdentity::CountsRoute(const std::string& code) const {
  return routes.empty() || std::find(routes.begin(), routes.end(), code) != routes.end();
}

VelaGameIdentity VelaReadGameIdentity(const std::string& config_path, const std::string& folder_name) {
  VelaGameIdentity identity;
  std::string id;
  for (const auto& [key, raw] : platform::ReadProfileSection(config_path, kSection)) {
    const std::string value = ProgramText(raw);
    if (value.empty()) continue;  // an empty value keeps the default
    if (vela_ascii::EqualsNoCase(key, "title")) identity.title = value;
    if (vela_ascii::EqualsNoCase(key, "version")) identity.version = value;
    if (vela_ascii::EqualsNoCase(key, "id")) id = value;
    if (vela_ascii::EqualsNoCase(key, "first_name")) identity.first_name = value;
    if (vela_ascii::EqualsNoCase(key, "last_name")) identity.last_name = value;
    if (vela_ascii::EqualsNoCase(key, "start")) identity.start_label = value;
    if (vela_ascii::EqualsNoCase(key, "routes")) identity.routes = SplitList(value);
    if (vela_ascii::EqualsNoCase(key, "credits")) identity.credits_file = value;
    if (vela_ascii::EqualsNoCase(key, "thanks")) identity.thanks = value;
    if (vela_ascii::EqualsNoCase(key, "thanks_again")) identity.thanks_again = value;
    if (vela_ascii::EqualsNoCase(key, "reserved_first_names")) identity.reserved_names.given = SplitList(value);
    if (vela_ascii::EqualsNoCase(key, "reserved_last_names")) identity.reserved_names.family = SplitList(value);
  }
  if (identity.title.empty()) identity.title = ProgramText(LastComponent(folder_name));
  if (identity.title.empty()) identity.title = "Vela";
  // Another game's saves are never taken for this one's by accident: a game
  // that does not name its identification gets one made from its own title.
  identity.identification_given = !id.empty();
  identity.identification =
      CutAtCharacter(id.empty() ? kMadeIdentificationPrefix + identity.title : id, kVelaIdentificationLimit);
  return identity;
}

VelaGameIdentity VelaCurrentGameIdentity() { return VelaReadGameIdentity(kConfigFile, platform::CurrentFolder()); }

std::string VelaGameIdentification() { return VelaCurrentGameIdentity().identification; }
