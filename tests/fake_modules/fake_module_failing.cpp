// A module whose entry point registers a class and two singletons of a class
// of its own (one new, one replacing the program's), then refuses to start.
#include "framework/component/buffer.h"
#include "framework/component/interface_mng.h"

namespace {

constexpr VelaGUID kHalfRegistered{"{22222222-2222-3333-4444-555555555555}"};
constexpr VelaGUID kModuleSingleton{"{33333333-2222-3333-4444-555555555555}"};
constexpr VelaGUID kReplacedSingleton{"{44444444-2222-3333-4444-555555555555}"};

// Its code lives in this library only: an object left behind after the
// library is unloaded crashes when it is released.
class ModuleObject final : public VelaPlainCounted<IUnknown> {};

}  // namespace

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  manager->RegisterFactory(kHalfRegistered, new VelaFactory<VelaBuffer>());
  manager->SetSingleton(kModuleSingleton, new ModuleObject());
  manager->SetSingleton(kReplacedSingleton, new ModuleObject());
  return E_FAIL;
}
