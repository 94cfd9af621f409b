// Entry point of the display module.
#include "display.h"
#include "frame_renderer.h"
#include "framework/guids.h"
#include "framework/interface_mng.h"

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  manager->RegisterFactory(vela_id::kDisplayClass, new VelaFactory<VelaDisplay>());
  manager->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<VelaFrameRenderer>());
  return S_OK;
}
