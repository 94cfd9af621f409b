#include "game/program_classes.h"

#include "presentation/classes.h"
#include "scenario/classes.h"
#include "storage/classes.h"

void VelaRegisterProgramClasses(IGInterfaceMng& manager) {
  VelaRegisterStorageClasses(manager);
  VelaRegisterEngineClasses(manager);
  VelaRegisterPresentationClasses(manager);
}
