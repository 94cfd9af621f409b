// Entry point of the graphics module.
#include "framework/guids.h"
#include "framework/interface_mng.h"
#include "picture.h"

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
  return S_OK;
}
