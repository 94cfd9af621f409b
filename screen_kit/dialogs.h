// The two dialogs the game's system commands use: the yes/no question and
// the timed notice. Both wait by stepping the application, as every wait in
// the game does.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/component/ref_ptr.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"

// Where a dialog shows and how it waits: the root job it joins, the input it
// reads and the step that runs one frame. What is left empty is the running
// application's (its root job and input, its Step); without an application
// and a step of the caller's the dialogs cannot wait and return at once
// (AskYesNo answers no).
struct VelaDialogHost {
  ref_ptr<IGRootJob> root;
  ref_ptr<IGInput> input;
  std::function<void()> step;

  // A copy with the application's parts where this one has none.
  VelaDialogHost Resolved() const;
};

// Where the dialogs sit among the jobs.
inline constexpr int32_t kVelaYesNoPriority = 100000;
inline constexpr int32_t kVelaNoticePriority = 300;
// The point a notice is centred on.
inline constexpr VelaPoint kVelaNoticeCentre{400, 260};

// Asks the question in a yes/no window centred on the screen, the only
// thing that takes input while it is open; the cancel input (the game's
// action code 0x10000020) answers no. True for yes. A window that cannot
// be shown (its pictures are missing, which is reported) answers no.
bool AskYesNo(const char* message, const VelaDialogHost& host = {});

// Shows the message in a window centred on (400, 260) for ms milliseconds,
// then closes it. each_frame runs before every step while it is shown (the
// game passes its engine's request processing).
void ShowNotice(const char* message, int32_t ms, const std::function<void()>& each_frame = {},
                const VelaDialogHost& host = {});
