/*
 * Registers the framework's six own classes with the interface manager, and ties that registration
 * to the manager's start-up through a scope object.
 */
#include "framework/classes.h"

#include "framework/component/buffer.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/input.h"
#include "framework/input/mouse.h"
#include "framework/jobs/counter.h"
#include "framework/root/vela_root_job.h"
#include "framework/window/window.h"

void VelaRegisterFrameworkClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kBuffer, new VelaFactory<VelaBuffer>());
  manager.RegisterFactory(vela_id::kWindowClass, new VelaFactory<VelaWindow>());
  manager.RegisterFactory(vela_id::kCounterClass, new VelaFactory<VelaCounter>());
  manager.RegisterFactory(vela_id::kRootJobClass, new VelaFactory<VelaRootJob>());
  manager.RegisterFactory(vela_id::kInputClass, new VelaFactory<VelaInput>());
  manager.RegisterFactory(vela_id::kMouseClass, new VelaFactory<VelaMouse>());
}

VelaInterfaceMngScope::VelaInterfaceMngScope(VelaClassRegistration registration) {
  // Startup receives VelaRegisterFrameworkClasses together with the caller's registration.
  // started_ records only whether Startup succeeded; a failure leaves it false.
  started_ = Succeeded(VelaInterfaceMngClass::Startup(VelaRegisterFrameworkClasses, registration));
}
