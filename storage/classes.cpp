/*
 * Registers one factory per storage class with the interface manager under its class id, so each
 * class can be created through the manager.
 */
#include "storage/classes.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "storage/archive.h"
#include "storage/cdb_node.h"
#include "storage/if_cache.h"
#include "storage/stream_mng.h"

void VelaRegisterStorageClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kCDBNodeClass, new VelaFactory<VelaCDBNode>());
  manager.RegisterFactory(vela_id::kIfCash, new VelaFactory<VelaIfCash>());
  // The two 32-bit caches are separate classes, so each id yields its own type.
  manager.RegisterFactory(vela_id::kIfCash2, new VelaFactory<VelaIfCash2>());
  manager.RegisterFactory(vela_id::kIfCash3, new VelaFactory<VelaIfCash3>());
  manager.RegisterFactory(vela_id::kArchive2Class, new VelaFactory<VelaArchive2>());
  manager.RegisterFactory(vela_id::kStreamMng, new VelaFactory<VelaStreamMng>());
}
