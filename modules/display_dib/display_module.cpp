// Entry point of the display module.
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/display_dib/display.h"
#include "modules/display_dib/frame_renderer.h"

// Registers the display's factory and the frame renderer's factory with the interface manager.
// Returns E_FAIL when the manager is null, otherwise S_OK.
extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  manager->RegisterFactory(vela_id::kDisplayClass, new VelaFactory<VelaDisplay>());
  manager->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<VelaFrameRenderer>());
  return S_OK;
}
