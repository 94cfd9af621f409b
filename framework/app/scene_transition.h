// The program's helpers around the display's scene transition, each called
// between two Steps of the running application. Without a display (or a
// transition) they do nothing and waits end at once.
#pragma once

#include <cstdint>

class IGFaderPlugin;
class IGTransition;

// The display's transition, or null.
IGTransition* VelaCurrentTransition();

// What the screen shows now becomes the old picture of the next fade and
// stays shown while the next scene is built behind it.
void KeepScreen();
// Starts the fade and steps the application until it has finished.
void FadeAndWait(IGFaderPlugin* plugin, int32_t ms);
// Starts the fade and returns; the frames run it.
void StartFadeNoWait(IGFaderPlugin* plugin, int32_t ms);
// Finishes a running fade at once.
void EndFade();
bool IsFading();
