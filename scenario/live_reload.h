// Live editing: the definition tables and scenario files loaded anew while
// the story runs, and the page on the screen played again from its row in
// the edited script, the story's state (variables, pages, history) kept.
#pragma once

#include <string>

class VelaScenario;

enum class VelaReloadResult {
  kReplayed,  // loaded; the page on the screen plays again from its row
  kLoaded,    // loaded; no story runs
  kLater,     // the story stands elsewhere than on a page (a menu, a nested run): try again
  kFailed,    // the edited script does not load, or the page's place is gone; nothing changed
};

// Loads the tables and the project's files anew. The story goes on from
// the page on the screen only when the whole script loaded and the page's
// label and line are still there (a line that was taken out moves the page
// to the line before it); otherwise the script as it was stays, and
// *message says why.
VelaReloadResult VelaReloadScript(VelaScenario& engine, std::string* message);
