// The presentation layer's classes: the picture manager, the 8-bit maps,
// the fonts and the glyph maker.
#pragma once

class IGInterfaceMng;

void VelaRegisterPresentationClasses(IGInterfaceMng& manager);
