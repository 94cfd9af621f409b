#include "presentation/classes.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/alpha_map.h"
#include "presentation/bg_mng.h"

void VelaRegisterPresentationClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kBgMngClass, new VelaFactory<VelaBgMng>());
  manager.RegisterFactory(vela_id::kAlphaMapClass, new VelaFactory<VelaAlphaMap>());
}
