// The start the sample tools that open the game's window share: they enter
// the game folder, as the game does, so that its resources are found the
// same way; make the interface manager with the program's classes; and run
// their application in a window of their own title.
#pragma once

#include <functional>
#include <string>

#include "framework/app/app.h"
#include "framework/component/ref_ptr.h"

namespace vela_tools {

struct ToolWindow {
  const char* title = "";       // also the name errors are printed under
  const char* class_name = "";  //
  std::string folder = "";      // the game folder; "" stays where it is
  bool load_config = false;     // reads the folder's "config.cfg" as the game does
};

// Runs the application that make_app makes (inside the interface manager's
// life) until its window closes. The exit status: 1 when the folder cannot
// be entered, else 0.
int RunToolWindow(const ToolWindow& window, const std::function<ref_ptr<VelaApp>()>& make_app);

}  // namespace vela_tools
