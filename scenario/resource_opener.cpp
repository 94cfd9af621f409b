/*
 * Routes every resource open, and every message about where a name was looked for, through one
 * process-wide VelaResourceOpener. When the opener's functions are empty, opening falls back on
 * VelaOpenStream, and the places message falls back on the stream manager's folder mapping.
 * MakeFolderOpener builds an opener that reads plain files under one root folder.
 */
#include "scenario/resource_opener.h"

#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "storage/file_stream.h"
#include "storage/stream_mng.h"

namespace {

VelaResourceOpener& CurrentOpener() {
  // A function-local static, so it exists on first use and SetResourceOpener replaces it in place
  // for every later call.
  static VelaResourceOpener opener;
  return opener;
}

// The folder part of a name: "scenario/" for "scenario/_cg.csv".
std::string FolderOf(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

std::string Join(const std::vector<std::string>& places) {
  std::string joined;
  for (const std::string& place : places) joined += (joined.empty() ? "" : ", ") + place;
  return joined;
}

// The places of the name's logical folder in the stream manager, or the
// folder of that name in the game folder when it is not mapped; relative
// places are shown from the game folder.
std::string StreamManagerPlaces(std::string_view name) {
  std::string folder = FolderOf(name);
  // The first element of the folder is the logical folder: "scenario/" gives "scenario", and a
  // bare name gives "".
  std::string logical = folder.substr(0, folder.find_first_of("/\\"));
  std::vector<std::string> places;
  if (auto* streams = dynamic_cast<VelaStreamMng*>(VelaGetStreamMng())) places = streams->GetFolder(logical);
  if (places.empty()) places.push_back(folder);
  const std::string game = platform::Utf8ToCp932(platform::CurrentFolder());
  // A place not starting with "/" is taken as relative and prefixed with the current folder,
  // converted to the program's code page.
  for (std::string& place : places)
    if (place.empty() || place[0] != '/') place = game + "/" + place;
  return Join(places);
}

}  // namespace

VelaResourceOpener MakeFolderOpener(std::string root) {
  VelaResourceOpener opener;
  opener.open = [root](std::string_view name) -> ref_ptr<IGStream> {
    // An empty root leaves the name as it is; root "data" with "scenario/a.csv" opens
    // "data/scenario/a.csv".
    std::string path = root.empty() ? std::string(name) : root + "/" + std::string(name);
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    if (!file->Open(path.c_str(), "rb")) return nullptr;
    return ref_ptr<IGStream>(file);
  };
  opener.places = [root](std::string_view name) { return root.empty() ? FolderOf(name) : root + "/" + FolderOf(name); };
  return opener;
}

void SetResourceOpener(VelaResourceOpener opener) { CurrentOpener() = std::move(opener); }

ref_ptr<IGStream> OpenResource(std::string_view name) {
  VelaResourceOpener& opener = CurrentOpener();
  if (!opener.open) return VelaOpenStream(name);
  return opener.open(name);
}

std::string DescribeResourcePlaces(std::string_view name) {
  VelaResourceOpener& opener = CurrentOpener();
  if (!opener.places) return StreamManagerPlaces(name);
  return opener.places(name);
}
