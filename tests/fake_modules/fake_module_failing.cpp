// A module whose entry point registers a class and then refuses to start.
#include "framework/component/buffer.h"
#include "framework/component/interface_mng.h"

namespace {
constexpr VelaGUID kHalfRegistered{"{22222222-2222-3333-4444-555555555555}"};
}

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  manager->RegisterFactory(kHalfRegistered, new VelaFactory<VelaBuffer>());
  return E_FAIL;
}
