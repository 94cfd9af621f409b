// A module whose entry point refuses to start.
#include "framework/interface_mng.h"

extern "C" __attribute__((visibility("default"))) VelaResult VelaInterfaceInitProc(IGInterfaceMng*) {
  return E_FAIL;
}
