// Keyboard input and mouse devices (filled in with the input subsystem).
#pragma once

#include "framework/component/unknown.h"

class IGInput : public IUnknown {};
class IGMouse : public IUnknown {};
