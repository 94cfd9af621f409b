// Entry point of the loader module: the picture decoders.
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/loader/loaders.h"

// Registers a factory for each of the four picture formats and returns S_OK once a manager is
// given, whatever RegisterFactory reports; a null manager gives E_FAIL before anything is
// registered.
extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  manager->RegisterFactory(vela_id::kPgxLoaderClass, new VelaFactory<VelaPgxLoader>());
  manager->RegisterFactory(vela_id::kBmpLoaderClass, new VelaFactory<VelaBmpLoader>());
  manager->RegisterFactory(vela_id::kJpegLoaderClass, new VelaFactory<VelaJpegLoader>());
  manager->RegisterFactory(vela_id::kPngLoaderClass, new VelaFactory<VelaPngLoader>());
  return S_OK;
}
