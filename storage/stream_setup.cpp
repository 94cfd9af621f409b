/*
 * Reads the "archive" section of the settings file into VelaArchiveSettings and applies it. The
 * header key is parsed and installed, "pic" and "parts" are mapped, the places are copied into the
 * system CDB, and add-on archives are appended to the logical folders named by their "alias"
 * entries.
 */
#include "storage/stream_setup.h"

#include <vector>

#include "framework/component/output.h"
#include "platform/profile.h"
#include "storage/archive_format.h"

namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t begin = text.find_first_not_of(kSpace);
  // For empty or all-blank text, find_last_not_of would also be npos, so this returns early.
  if (begin == std::string_view::npos) return std::string_view();
  size_t end = text.find_last_not_of(kSpace);
  return text.substr(begin, end - begin + 1);
}

// The whole content of a stream as text.
std::string ReadText(IGStream* stream) {
  std::string text(stream->GetSize(), '\0');
  stream->Seek(0);
  // Shrinking to the count actually read leaves no trailing zeros after a short read; the Seek
  // makes the read start at 0 wherever the stream was.
  text.resize(stream->Read(text.data(), static_cast<uint32_t>(text.size())));
  return text;
}

}  // namespace

VelaArchiveSettings VelaReadArchiveSettings(const std::string& config_path) {
  auto read = [&](const char* key) { return platform::ReadProfileString(config_path, kVelaArchiveKeySection, key); };
  VelaArchiveSettings settings;
  settings.scenario = read("scenario");
  settings.pic = read("pic");
  settings.se = read("se");
  settings.voice = read("voice");
  settings.music = read("music");
  settings.add = read("add");
  settings.header_key = read(kVelaArchiveKeySetting);
  return settings;
}

VelaResult VelaApplyArchiveSettings(IGStreamMng* manager, const VelaArchiveSettings& settings) {
  VelaResult result = S_OK;
  if (!settings.header_key.empty()) {
    VelaArchiveKey key{};
    // The value is trimmed so that spaces around it in the file do not fail the parse.
    if (VelaParseArchiveKey(Trim(settings.header_key), &key)) {
      VelaSetArchiveHeaderKey(key);
    } else {
      ShowSystemError("VelaApplyArchiveSettings header_key の値が異常です (%s)", settings.header_key.c_str());
      result = E_FAIL;
    }
  }
  // The null check comes after the key, so a valid key is installed even without a manager.
  if (!manager) return E_FAIL;
  // SetFolder replaces the list, so applying twice does not stack places, and an empty pic leaves
  // "pic" unmapped.
  manager->SetFolder("pic", settings.pic);
  // For example, pic "data/pic.arc" maps "parts" to "data/pic.arc/parts/", a folder inside that
  // archive.
  manager->SetFolder("parts", settings.pic.empty() ? std::string() : settings.pic + "/parts/");
  return result;
}

void VelaStoreFolderValues(IGCDBNode* system, const VelaArchiveSettings& settings) {
  if (!system) return;
  const std::pair<const char*, const std::string*> places[] = {
      {"folder/scenario", &settings.scenario}, {"folder/pic", &settings.pic},     {"folder/se", &settings.se},
      {"folder/voice", &settings.voice},       {"folder/music", &settings.music},
  };
  // A key is set only where GetString returns a node.
  for (const auto& [key, value] : places)
    if (IGCDBDataString* text = system->GetString(key)) text->Set(*value);
  // Without a pic place "parts" stays unmapped, as VelaApplyArchiveSettings
  // leaves it: "/parts/" would be the root of the disk, and the game's own
  // parts folder would never be reached.
  if (settings.pic.empty()) return;
  if (IGCDBDataString* parts = system->GetString("folder/parts")) parts->Set(settings.pic + "/parts/");
}

int VelaAddOnArchives(IGStreamMng* manager, std::string_view list) {
  if (!manager) return 0;
  int added = 0;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = Trim(list.substr(0, comma));
    // For example, " a.arc, ,b.arc" gives "a.arc", then an empty item that is skipped, then
    // "b.arc"; the last item has no comma, so the list ends.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (item.empty()) continue;
    // The item comes from the settings, not from game data: resolve it as it
    // is written, wherever it lies.
    IGStream* raw = nullptr;
    // The result code is ignored; only a stream matters, and a folder result leaves raw null.
    manager->Resolve(std::string(item) + "/alias", &raw, true);
    if (!raw) continue;
    ref_ptr<IGStream> alias = ref_ptr<IGStream>::Adopt(raw);
    // Trimming turns an alias such as "voice\r\n" into "voice".
    std::string logical(Trim(ReadText(alias.get())));
    if (logical.empty()) continue;
    // AddFolder appends, so an add-on place is searched after the places already mapped to that
    // folder.
    manager->AddFolder(logical, item);
    ++added;
  }
  return added;
}
