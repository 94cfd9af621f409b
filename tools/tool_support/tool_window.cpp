/*
 * Runs a tool's app in a window: enters the tool's folder if one is given, then, inside an
 * interface manager scope, makes the app, names its window, optionally loads its configuration and
 * runs it; 1 only when the folder cannot be entered.
 */
#include "tools/tool_support/tool_window.h"

#include <cstdio>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "platform/file_system.h"

namespace vela_tools {

int RunToolWindow(const ToolWindow& window, const std::function<ref_ptr<VelaApp>()>& make_app) {
  std::string error;
  if (!window.folder.empty() && !platform::ChangeFolder(window.folder, &error)) {
    std::fprintf(stderr, "%s: cannot enter '%s': %s\n", window.title, window.folder.c_str(), error.c_str());
    return 1;
  }
  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  VelaAppDescription description;
  description.title = window.title;
  description.class_name = window.class_name;
  ref_ptr<VelaApp> app = make_app();
  app->SetDescription(&description, nullptr);
  // A relative path, read after the folder change above.
  if (window.load_config) app->LoadConfig("config.cfg");
  app->Run();
  return 0;
}

}  // namespace vela_tools
