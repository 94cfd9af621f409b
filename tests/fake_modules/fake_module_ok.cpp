// A module that registers one class: a buffer under a class id of its own.
#include "framework/component/buffer.h"
#include "framework/component/interface_mng.h"

namespace {
constexpr VelaGUID kTestClass{"{11111111-2222-3333-4444-555555555555}"};
}

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  manager->RegisterFactory(kTestClass, new VelaFactory<VelaBuffer>());
  return S_OK;
}
