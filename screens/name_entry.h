// The name entry that "$name_entry" opens: the player decides the
// protagonist's name, changes it in the name dialog, or takes the default
// one back; the question is asked again until the player decides.
//
// Deciding writes the story's names (local "namemod/...") and, when they
// differ from the default ones, the global "namemod/last_enter/...", which
// the next game offers first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/app/frame_host.h"
#include "screens/name_rules.h"
#include "screens/screen_catalogue.h"
#include "storage/story_trees.h"

struct VelaNamePair {
  std::string family;
  std::string given;
  bool operator==(const VelaNamePair&) const = default;
};

// The question's text for the names: "主人公の名前を決定してください。" and the
// current name, the family and given names split by a full-width space.
// Markup, the names in it shown as they are.
std::string VelaNameQuestionText(const VelaNamePair& names);

// The parts of the procedure that show something, so that the procedure can
// be run without them.
struct VelaNameEntryParts {
  // Asks the question with the text; a VelaNameAnswer.
  std::function<int32_t(const std::string& text)> ask;
  // The name dialog opened on the names; the new names when the player
  // confirmed valid ones, nothing when cancelled.
  std::function<std::optional<VelaNamePair>(const VelaNamePair& names)> edit;
};

// The procedure on the story's trees. False when the question cannot be
// asked (nothing is written; the story goes on with the names it has).
bool VelaRunNameEntrySteps(const IGStoryTrees& story, const VelaNameEntryParts& parts);

// The name entry in the host's frame: the question window and the name
// dialog with its rules. kClosed once decided, kUnavailable when the
// question cannot be shown.
VelaScreenOutcome VelaRunNameEntry(IGFrameHost& host, const IGStoryTrees& story, const VelaReservedNames& reserved);
