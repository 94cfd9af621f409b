// The factories of the program's own classes, registered at manager start-up
// in this order. Each subsystem adds its classes here.
#include "framework/counter.h"
#include "framework/guids.h"
#include "framework/interface_mng.h"
#include "scenario/scenario.h"
#include "framework/vela_root_job.h"
#include "framework/window.h"
#include "storage/archive.h"
#include "storage/buffer.h"
#include "storage/cdb_node.h"
#include "storage/if_cache.h"
#include "storage/stream_mng.h"

// Each call pairs a class identifier with a factory created here with new and templated on the
// concrete class, so creating an object by that identifier yields that class. The calls run in a
// fixed order, and that is the order in which the manager receives them.
void RegisterBuiltinFactories(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kBuffer, new VelaFactory<VelaBuffer>());
  manager.RegisterFactory(vela_id::kWindowClass, new VelaFactory<VelaWindow>());
  manager.RegisterFactory(vela_id::kCounterClass, new VelaFactory<VelaCounter>());
  manager.RegisterFactory(vela_id::kRootJobClass, new VelaFactory<VelaRootJob>());
  manager.RegisterFactory(vela_id::kCDBNodeClass, new VelaFactory<VelaCDBNode>());
  manager.RegisterFactory(vela_id::kScenarioClass, new VelaFactory<VelaScenario>());
  // The three cache identifiers each map to their own class rather than sharing one factory.
  manager.RegisterFactory(vela_id::kIfCash, new VelaFactory<VelaIfCash>());
  manager.RegisterFactory(vela_id::kIfCash2, new VelaFactory<VelaIfCash2>());
  manager.RegisterFactory(vela_id::kIfCash3, new VelaFactory<VelaIfCash3>());
  manager.RegisterFactory(vela_id::kArchive2Class, new VelaFactory<VelaArchive2>());
  manager.RegisterFactory(vela_id::kStreamMng, new VelaFactory<VelaStreamMng>());
}
