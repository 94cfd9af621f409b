/*
 * Registers the factory that makes the scenario engine under its class id.
 */
#include "scenario/classes.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "scenario/scenario.h"

void VelaRegisterEngineClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kScenarioClass, new VelaFactory<VelaScenario>());
}
