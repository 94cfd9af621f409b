// What the interpreter needs of the display side of the story: the object
// that shows pages and menus. The full performer builds on this.
#pragma once

#include <string_view>

#include "framework/component/unknown.h"
#include "storage/cdb.h"

class VelaScenario;

class IGPerformer : public IUnknown {
 public:
  // Called when a run starts without a performer attached, and at its end.
  virtual void Attach(VelaScenario* engine) = 0;
  virtual void Detach() = 0;
  // Shows the engine's current page and waits: 1 go on, 2 stop the story.
  virtual int PerformPage() = 0;
  virtual void LabelEntered(std::string_view full_key) = 0;
  // Shows a choice menu: 1 once "result/id" is written, other values end
  // the menu command with that value.
  virtual int RunMenu(IGCDBNode* menu) = 0;
  // An unknown command row; the value is the command's result.
  virtual int SpecialCommand(IGCDBNode* page) = 0;
  // The command (as written, "$name_entry") is one SpecialCommand carries
  // out: the script check does not report it as unknown.
  virtual bool KnowsCommand(std::string_view /*name*/) { return false; }
  virtual void ShowHistory(IGCDBNode* history) = 0;
  // Checks one page without showing it (the script check): what it finds
  // goes to the engine's script errors. 0.
  virtual int CheckPage(VelaScenario* /*engine*/, IGCDBNode* /*page*/) { return 0; }
  // The page being shown ends at once, wherever its wait stands: the script
  // changed under it and the page is formed again (its text then shows at
  // once, for the author who edits it).
  virtual void LeavePage() {}
  // The settings changed (the configuration was closed): take up the new
  // ones. A performer that reads them on every page has nothing to do.
  virtual void TakeUpSettings() {}
};

// A named action run by ProcessRequest: 1 go on, 2 stop the story.
class IGRequestHandler : public IUnknown {
 public:
  virtual int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario* engine) = 0;
};
