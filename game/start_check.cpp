#include "game/start_check.h"

#include "base/ascii.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

bool HasClass(const VelaGUID& id) {
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  return manager && manager->FindFactory(id) != nullptr;
}

bool IsArchive(std::string_view place) {
  return place.size() >= 4 && vela_ascii::EqualsNoCase(place.substr(place.size() - 4), ".arc");
}

bool AnyArchive(const VelaArchiveSettings& places) {
  for (const std::string* place : {&places.scenario, &places.pic, &places.se, &places.voice, &places.music})
    if (IsArchive(*place)) return true;
  return !places.add.empty();
}

bool Exists(IGStreamMng* streams, const std::string& name) { return (streams->Query(name) & kVelaResolveFileBit) != 0; }

}  // namespace

void VelaMapStartFolders(IGStreamMng* streams, const VelaArchiveSettings& places) {
  if (!streams) return;
  VelaApplyArchiveSettings(streams, places);
  // Without a pic place the game's own folder "pic" holds the pictures, and
  // the parts are in it as well.
  if (places.pic.empty()) streams->SetFolder("parts", "pic/parts/");
  if (!places.scenario.empty()) streams->SetFolder("scenario", places.scenario);
}

std::vector<std::string> VelaFindStartProblems(IGStreamMng* streams, const VelaArchiveSettings& places) {
  std::vector<std::string> problems;
  // The modules first: without the cipher no archive opens, and every file
  // in one would be reported missing as well.
  const struct {
    const VelaGUID& id;
    const char* module;
  } modules[] = {
      {vela_id::kDisplayClass, "display_dib"},
      {vela_id::kBgClass, "graph"},
      {vela_id::kPgxLoaderClass, "loader"},
  };
  for (const auto& needed : modules)
    if (!HasClass(needed.id)) problems.push_back(std::string("モジュール ") + needed.module);
  if (AnyArchive(places) && !HasClass(vela_id::kSecureMng)) {
    problems.push_back("モジュール secure (アーカイブの暗号)");
    return problems;
  }
  if (!streams) return problems;
  if (!Exists(streams, "scenario/_project.csv") && !Exists(streams, "scenario/_project.bcs"))
    problems.push_back("scenario/_project.csv (シナリオの一覧)");
  for (const char* picture : kVelaStartPictures)
    if (!Exists(streams, picture)) problems.push_back(picture);
  return problems;
}

std::string VelaStartProblemMessage(const std::vector<std::string>& problems) {
  std::string message = "ゲームを始められません。次のものが見つかりません:";
  for (const std::string& problem : problems) message += "\n  " + problem;
  return message;
}
