// Entry point of the graphics module: pictures, picture sprites and fill
// sprites. Built twice: "graph_sse" draws with the vectorised kernels,
// "graph_mmx" with the plain ones; the pixels are the same.
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/graph/picture.h"
#include "modules/graph/picture_sprites.h"
#include "modules/graph/pixel_kernels.h"

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  VelaUseKernels(VELA_GRAPH_SSE ? VelaSseKernels() : VelaPlainKernels());
  manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
  manager->RegisterFactory(vela_id::kSpriteBgClass, new VelaFactory<VelaSpriteBg>());
  manager->RegisterFactory(vela_id::kFillSpriteClass, new VelaFactory<VelaFillSprite>());
  return S_OK;
}
