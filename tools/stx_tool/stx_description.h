// The description of a character (STX) file that vela-stx packs: one
// statement a line (UTF-8; names are stored in the program's code page):
//
//   # a comment; blank lines are skipped
//   rect L T R B               the character's rectangle (required)
//   set L T R B                a rectangle that replaces it (the layer
//                              "%%set"); optional
//   layer NAME FILE L T R B    a layer picture (PNG, PGX, BMP or JPEG, the
//                              path relative to the description) and where
//                              it lies in the character's coordinates
//   cloth BODY CLOTH LAYER     body BODY dressed in the clothes CLOTH is the
//                              picture of LAYER
//   face FACE BODY NAME PART...
//                              face FACE belongs to body BODY; its parts are
//                              the layers PART..., its name NAME ("eye": the
//                              parts are eyes open, half closed and closed,
//                              and they blink)
//
// In the file the parts of face FACE are stored as the entries FACE of
// layers named NAME (for the first part) and PART (for the others), a body's
// picture as the entry BODY of its layer (docs/stx-format.md).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/component/vela_types.h"
#include "storage/cdb.h"

struct StxLayerLine {
  std::string file;  // as written (UTF-8)
  VelaRect rect;
};

struct StxClothLine {
  int32_t body = 0;
  std::string cloth;
  std::string layer;
};

struct StxFaceLine {
  int32_t face = 0;
  int32_t body = 0;
  std::string name;
  std::vector<std::string> parts;
};

struct StxDescription {
  std::optional<VelaRect> rect;
  std::optional<VelaRect> set;
  std::map<std::string, StxLayerLine> layers;  // by name (UTF-8)
  std::vector<StxClothLine> cloths;
  std::vector<StxFaceLine> faces;
};

struct StxDescriptionResult {
  StxDescription description;
  std::vector<std::string> errors;  // "line N: ..." (UTF-8); empty on success
};

// Reads and checks a description: every statement well formed, every layer
// named once, every name a cloth or face uses defined, every face on a body
// that has clothes, no face defined twice.
StxDescriptionResult ReadStxDescription(const std::string& text);

// A picture of the file: its entry name (CP932) and the layer it comes from.
struct StxEntry {
  std::string entry;
  std::string layer;  // UTF-8, a key of StxDescription::layers
};

struct StxInfoResult {
  ref_ptr<IGCDBNode> info;
  std::vector<StxEntry> entries;
  std::vector<std::string> errors;
};

// The "info" tree of a checked description and the pictures it names.
StxInfoResult BuildStxInfo(const StxDescription& description);
