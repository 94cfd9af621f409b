// The composition root: every class of the program, registered layer by
// layer from the bottom up. The framework's own classes are registered by
// the interface manager itself.
#pragma once

class IGInterfaceMng;

void VelaRegisterProgramClasses(IGInterfaceMng& manager);
