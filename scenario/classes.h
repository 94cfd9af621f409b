// The scenario engine's classes.
#pragma once

class IGInterfaceMng;

void VelaRegisterEngineClasses(IGInterfaceMng& manager);
