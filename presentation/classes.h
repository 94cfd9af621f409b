// The presentation layer's classes.
#pragma once

class IGInterfaceMng;

void VelaRegisterPresentationClasses(IGInterfaceMng& manager);
