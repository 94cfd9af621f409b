/*
 * Holds references to instances in the order they were added and terminates each one it drops.
 * TerminateAll pops from the back, so the last added is terminated first.
 */
#include "framework/component/instance_mng.h"

VelaResult VelaInstanceMng::Add(IGInstance* instance) {
  // An instance added twice is terminated first, then appended again at the end.
  Remove(instance);
  instances_.emplace_back(instance);
  return S_OK;
}

VelaResult VelaInstanceMng::Remove(IGInstance* instance) {
  for (auto it = instances_.begin(); it != instances_.end(); ++it) {
    if (it->get() != instance) continue;
    ref_ptr<IGInstance> held = *it;  // Terminate may drop the list's reference
    instances_.erase(it);
    held->Terminate();
    break;
  }
  return S_OK;
}

VelaResult VelaInstanceMng::TerminateAll() {
  while (!instances_.empty()) {
    ref_ptr<IGInstance> last = instances_.back();
    instances_.pop_back();
    if (last) last->Terminate();
  }
  return S_OK;
}
