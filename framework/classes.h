// The framework's own classes: buffers, the window, the frame counter, the
// root job, the keyboard input and the mouse. The interface manager registers them at its start-up.
#pragma once

class IGInterfaceMng;

void VelaRegisterFrameworkClasses(IGInterfaceMng& manager);
