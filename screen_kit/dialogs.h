// The two dialogs the game's system commands use: the yes/no question and
// the timed notice. Both show in the frame host's root job and wait by
// stepping it, as every wait in the game does; on a host that cannot wait
// (or without a root job) they return at once (AskYesNo answers no).
#pragma once

#include <cstdint>
#include <functional>

#include "framework/app/frame_host.h"

// Where the dialogs sit among the jobs.
inline constexpr int32_t kVelaYesNoPriority = 100000;
inline constexpr int32_t kVelaNoticePriority = 300;
// A screen kept when a dialog opens (the story's last, while the next is
// made) fades into the screen of the dialog over this time first.
inline constexpr int32_t kVelaRevealFadeMs = 700;
// The point a notice is centred on.
inline constexpr VelaPoint kVelaNoticeCentre{400, 260};

// Asks the question in a yes/no window centred on the screen, the only
// thing that takes input while it is open; the cancel input (the game's
// action code 0x10000020) answers no. True for yes. A window that cannot
// be shown (its pictures are missing, which is reported) answers no.
bool AskYesNo(IGFrameHost& host, const char* message);

// Shows the message in a window centred on (400, 260) for ms milliseconds,
// then closes it. each_frame runs before every step while it is shown (the
// game passes its engine's request processing).
void ShowNotice(IGFrameHost& host, const char* message, int32_t ms, const std::function<void()>& each_frame = {});
