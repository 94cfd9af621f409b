/*
 * Runs the name entry on the story's trees: the default names come from the local tree, and the
 * first candidate comes from the global tree's last names. The question is then asked in a loop,
 * each answer either deciding, taking the defaults back or replacing the candidate with the
 * dialog's result. VelaRunNameEntry binds the question window and the name dialog into
 * VelaNameEntryParts, so VelaRunNameEntrySteps can run with other parts.
 */
#include "screens/name_entry.h"

#include "presentation/text/text_markup.h"
#include "screens/name_dialog.h"
#include "screens/name_question.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

namespace {

VelaNamePair ReadNames(IGCDBNode* tree, const char* family_key, const char* given_key) {
  return {vela_cdb::ReadString(tree, family_key), vela_cdb::ReadString(tree, given_key)};
}

void WriteNames(IGCDBNode* tree, const char* family_key, const char* given_key, const VelaNamePair& names) {
  vela_cdb::WriteString(tree, family_key, names.family);
  vela_cdb::WriteString(tree, given_key, names.given);
}

// Deciding: names other than the default ones rewrite the story's texts and
// are offered again next time; the default ones leave the current names.
void Decide(const IGStoryTrees& story, const VelaNamePair& names, const VelaNamePair& defaults) {
  IGCDBNode* local = story.GetLocalCDB();
  // Default names only clear the changed flag, so the local current names keep whatever the tree
  // already holds.
  if (names == defaults) {
    vela_cdb::WriteLong(local, vela_local_key::kNamesChanged, 0);
    return;
  }
  vela_cdb::WriteLong(local, vela_local_key::kNamesChanged, 1);
  // The local current names and the global last names get the same pair; the global pair becomes
  // the next game's first candidate.
  WriteNames(local, vela_local_key::kCurrentLastName, vela_local_key::kCurrentFirstName, names);
  WriteNames(story.GetGlobalCDB(), vela_global_key::kLastLastName, vela_global_key::kLastFirstName, names);
}

}  // namespace

std::string VelaNameQuestionText(const VelaNamePair& names) {
  // VelaMarkupLiteral keeps characters of a name from being read as markup in the question text.
  return "主人公の名前を決定してください。\n現在の名前は「" + VelaMarkupLiteral(names.family) + "　" +
         VelaMarkupLiteral(names.given) + "」です。";
}

bool VelaRunNameEntrySteps(const IGStoryTrees& story, const VelaNameEntryParts& parts) {
  const VelaNamePair defaults =
      ReadNames(story.GetLocalCDB(), vela_local_key::kDefaultLastName, vela_local_key::kDefaultFirstName);
  VelaNamePair candidate =
      ReadNames(story.GetGlobalCDB(), vela_global_key::kLastLastName, vela_global_key::kLastFirstName);
  // Global data without the last names (a first game) offers the default ones.
  if (!VelaNamesComplete(candidate.family, candidate.given)) candidate = defaults;
  // The loop ends only on kNameCannotAsk (false, nothing written) or kNameDecide; every other
  // answer asks again with the candidate as it now stands.
  for (;;) {
    switch (parts.ask(VelaNameQuestionText(candidate))) {
      case kNameCannotAsk:
        return false;
      case kNameDecide:
        Decide(story, candidate, defaults);
        return true;
      case kNameDefault:
        candidate = defaults;
        break;
      case kNameChange:
        // A cancelled dialog gives nothing, so the same names are asked about again.
        if (std::optional<VelaNamePair> edited = parts.edit(candidate)) candidate = *edited;
        break;
      // Any other value, such as kNameUndecided, just asks again.
      default:
        break;
    }
  }
}
VelaScreenOutcome VelaRunNameEntry(IGFrameHost& host, const IGStoryTrees& story, const VelaReservedNames& reserved) {
  VelaNameEntryParts parts;
  // Both lambdas capture by reference; the parts live only inside this call, so host and reserved
  // outlive them.
  parts.ask = [&host](const std::string& text) { return VelaAskName(host, text.c_str()); };
  parts.edit = [&host, &reserved](const VelaNamePair& names) { return VelaEditNames(host, names, reserved); };
  return VelaRunNameEntrySteps(story, parts) ? VelaScreenOutcome::kClosed : VelaScreenOutcome::kUnavailable;
}
