// The framework's own classes: buffers, the window, the frame counter and
// the root job. The interface manager registers them at its start-up.
#pragma once

class IGInterfaceMng;

void VelaRegisterFrameworkClasses(IGInterfaceMng& manager);
