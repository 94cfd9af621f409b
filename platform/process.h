// The process: quit signals and the readiness report.
#pragma once

namespace platform {

// Turns SIGINT and SIGTERM into a quit request that the message queue
// delivers (kMsgQuit). Called first thing in main, so that a signal is never
// lost to the default handler while the program starts.
void InstallQuitSignalHandlers();

// True once when a quit signal arrived since the last call.
bool TakeQuitSignal();
// Whether one arrived and was not taken yet (leaves it for TakeQuitSignal).
bool QuitSignalPending();

// Tells whoever started the program that it runs its frame loop: when the
// environment names a file descriptor in VELA_READY_FD, one line "ready" is
// written to it and it is closed. Does nothing otherwise, or the second time.
void ReportReady();

// Start-up marks for measuring where the start's time goes: when the
// environment holds VELA_STARTUP_TRACE (the wall-clock time in nanoseconds
// since 1970 at which the program was launched, as `date +%s%N` gives it),
// each mark writes "startup <ms since launch> <what>" to standard error.
// Nothing otherwise.
bool StartupTracing();
void StartupMark(const char* what);

}  // namespace platform
