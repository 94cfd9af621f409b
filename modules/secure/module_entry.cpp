// The entry point the interface manager calls when it loads the module.
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/secure/secure_mng.h"

extern "C" VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  return manager->RegisterFactory(vela_id::kSecureMng, new VelaFactory<VelaSecureMng>());
}
