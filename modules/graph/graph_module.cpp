// Entry point of the graphics module.
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/graph/picture.h"

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
  return S_OK;
}
