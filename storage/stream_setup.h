// Start-up of the stream manager from the section "archive" of the start-up
// settings file ("config.cfg"):
//
//   [archive]
//   scenario=...   pic=...   se=...   voice=...   music=...
//       the folder or archive holding each kind of resource
//   add=a.arc,b.arc
//       add-on archives, each holding an entry "alias" that names the logical
//       folder it adds to
//   header_key=<32 hexadecimal digits>
//       the archives' header key; the built-in key when absent
#pragma once

#include <string>
#include <string_view>

#include "storage/cdb.h"
#include "storage/stream_mng.h"

struct VelaArchiveSettings {
  std::string scenario;
  std::string pic;
  std::string se;
  std::string voice;
  std::string music;
  std::string add;
  std::string header_key;
};

// The section "archive" of the settings file; missing keys are "".
VelaArchiveSettings VelaReadArchiveSettings(const std::string& config_path);

// Makes the settings' header key the process's (VelaSetArchiveHeaderKey) and
// maps the folders the start-up needs before anything else: "pic" to the pic
// place and "parts" to pic + "/parts/" (nothing for an empty pic). A
// header_key that is set but is not 32 hexadecimal digits is reported as a
// system error and E_FAIL returned, the key in use kept; the folders are
// mapped either way.
VelaResult VelaApplyArchiveSettings(IGStreamMng* manager, const VelaArchiveSettings& settings);

// Stores the places in the system CDB as the string values folder/scenario,
// folder/pic, folder/se, folder/voice, folder/music and folder/parts (pic
// followed by "/parts/"; not stored when pic is empty), which the scenario
// engine maps as logical folders when it starts. An empty place maps
// nothing: the game's own folder of that name is used.
void VelaStoreFolderValues(IGCDBNode* system, const VelaArchiveSettings& settings);

// Add-on archives: for each item X of the comma-separated list (spaces
// around items ignored), the text of X + "/alias" (spaces and line ends
// around it ignored) names a logical folder to which X is appended. Items
// whose alias cannot be opened are skipped. Returns the number added.
int VelaAddOnArchives(IGStreamMng* manager, std::string_view list);
