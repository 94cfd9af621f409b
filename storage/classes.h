// The storage layer's classes: CDB nodes, the interface caches, archives and
// the stream manager.
#pragma once

class IGInterfaceMng;

void VelaRegisterStorageClasses(IGInterfaceMng& manager);
