#include "scenario/request_queue.h"

#include "framework/component/output.h"

void VelaRequestQueue::Request(std::string_view name, std::string_view parameter) {
  if (!enabled_ || IsBlocked(name)) return;
  pending_ = std::make_unique<PendingRequest>(PendingRequest{std::string(name), std::string(parameter)});
}

VelaResult VelaRequestQueue::SetBlocked(std::string_view name, bool blocked) {
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end()) return E_FAIL;
  it->second.blocked = blocked;
  return S_OK;
}

bool VelaRequestQueue::IsBlocked(std::string_view name) const {
  auto it = handlers_.find(std::string(name));
  return it != handlers_.end() && it->second.blocked;
}

const std::string* VelaRequestQueue::Pending() const {
  if (!pending_ || processing_) return nullptr;
  return &pending_->name;
}

void VelaRequestQueue::RegisterHandler(std::string_view name, IGRequestHandler* handler) {
  handlers_[std::string(name)] = HandlerEntry{ref_ptr<IGRequestHandler>(handler), false};
}

void VelaRequestQueue::UnregisterHandler(std::string_view name, IGRequestHandler* handler) {
  auto it = handlers_.find(std::string(name));
  if (it != handlers_.end() && it->second.handler.get() == handler) handlers_.erase(it);
}

int VelaRequestQueue::Process(int exec_count, VelaScenario* engine) {
  // A request raised while another runs (a notice inside a handler steps
  // frames and asks to process) waits until that one has finished: the
  // running handler's name and parameter stay what they were.
  if (exec_count != 1 || !pending_ || processing_) return 1;
  processing_ = std::move(pending_);
  // The request being processed is cleared afterwards, also when the quit
  // exception passes through the handler.
  struct Clear {
    std::unique_ptr<PendingRequest>& slot;
    ~Clear() { slot.reset(); }
  } clear{processing_};
  auto it = handlers_.find(processing_->name);
  if (it == handlers_.end() || !it->second.handler) {
    // A name the game has no handler for (a script's typing error, or a
    // request of a screen not built yet) is passed over, and said.
    DebugLine("VelaScenario::ProcessRequest 処理する者のない要求です(%s)", processing_->name.c_str());
    return 0;
  }
  // The handler may replace itself in the registry; hold it for the call.
  ref_ptr<IGRequestHandler> handler = it->second.handler;
  return handler->HandleRequest(processing_->name, processing_->parameter, engine);
}
