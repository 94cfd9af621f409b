// Requests: named actions with a text parameter that scripts and the game
// ask for, and the handlers the game registers to run them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "scenario/performer_interface.h"

class VelaScenario;

class VelaRequestQueue {
 public:
  // Keeps the request as the pending one, unless requests are disabled or
  // the name is blocked.
  void Request(std::string_view name, std::string_view parameter);
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }
  // E_FAIL when no handler is registered under the name.
  VelaResult SetBlocked(std::string_view name, bool blocked);
  // False for a name without a handler.
  bool IsBlocked(std::string_view name) const;
  // The pending request's name, or null when none is pending or one runs.
  const std::string* Pending() const;
  void ClearPending() { pending_.reset(); }
  // Runs the pending request at the top level of a run (exec_count 1),
  // unless one runs already: the handler's value, 0 for a name without a
  // handler (a debug line says so), 1 when nothing runs.
  int Process(int exec_count, VelaScenario* engine);
  bool IsProcessing() const { return processing_ != nullptr; }
  // Adds or replaces the handler of a name; the name starts unblocked.
  void RegisterHandler(std::string_view name, IGRequestHandler* handler);
  // Removes the name's handler when it is still this one (another may have
  // replaced it since).
  void UnregisterHandler(std::string_view name, IGRequestHandler* handler);

 private:
  struct PendingRequest {
    std::string name;
    std::string parameter;
  };
  struct HandlerEntry {
    ref_ptr<IGRequestHandler> handler;
    bool blocked = false;
  };

  bool enabled_ = true;
  std::unique_ptr<PendingRequest> pending_;
  std::unique_ptr<PendingRequest> processing_;
  std::map<std::string, HandlerEntry> handlers_;
};
