// The entry point the interface manager calls when it loads the module.
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/sound/music_mng.h"
#include "modules/sound/pcm_device.h"
#include "modules/sound/se_mng.h"

// Registers the PCM device, the music manager and VelaSeMng in that order; the first failing
// registration stops the rest, and its result is returned.
extern "C" VelaResult VelaInterfaceInitProc(IGInterfaceMng* manager) {
  if (!manager) return E_FAIL;
  VelaResult result = manager->RegisterFactory(vela_id::kPcmDeviceClass, new VelaFactory<VelaPcmDevice>());
  if (Succeeded(result)) result = manager->RegisterFactory(vela_id::kMusicMngClass, new VelaFactory<VelaMusicMng>());
  if (Succeeded(result)) result = manager->RegisterFactory(vela_id::kSeMngClass, new VelaFactory<VelaSeMng>());
  return result;
}
