// The presentation layer's classes: the picture manager and the 8-bit maps.
#pragma once

class IGInterfaceMng;

void VelaRegisterPresentationClasses(IGInterfaceMng& manager);
