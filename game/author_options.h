// What the program's options for game authors ask of the game: a debug
// entry in place of the title (the script check, the debug link), and live
// editing of the scenario sources.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class IGFrameHost;
class VelaScenario;

enum class VelaDebugEntry {
  kNone,         // the title, as a player starts the game
  kScriptCheck,  // the script check on the screen, then the end
  kDebugLink,    // the debug link until it is ended, then the end
};

// Converts one table as a spreadsheet saved it (UTF-8 or Shift-JIS) into the
// form the engine reads; false with the problems in *message (UTF-8).
using VelaTableConverter = std::function<bool(std::string_view source, std::string* engine_csv, std::string* message)>;

struct VelaAuthorOptions {
  VelaDebugEntry entry = VelaDebugEntry::kNone;
  // Only the start check: print every missing file with what it is for,
  // and end (status 1 when the game cannot start) without a window.
  bool check_files = false;
  // Live editing, of the sources in watch_folder (empty: the game's own
  // scenario folder).
  bool watch = false;
  std::string watch_folder;
  VelaTableConverter converter;
};

// Runs the debug entry with the game's performer in the game's window.
void VelaRunDebugEntry(VelaDebugEntry entry, VelaScenario& engine, IGFrameHost& host);
