/*
 * Holds process-wide state kept outside the frame loop: a quit flag set by SIGINT and SIGTERM and
 * taken later by the loop, a once-only readiness line on an inherited descriptor, and start-up
 * timing marks measured from a launch time given in the environment.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {

// Atomic because the signal handler stores to it while the main thread reads and clears it.
std::atomic<bool> g_quit_signal{false};

void OnQuitSignal(int) { g_quit_signal.store(true); }

}  // namespace

void InstallQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// exchange clears the flag as it reads it, so two signals before one take count as a single quit.
bool TakeQuitSignal() { return g_quit_signal.exchange(false); }

bool QuitSignalPending() { return g_quit_signal.load(); }

void ReportReady() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* text = std::getenv("VELA_READY_FD");
  if (!text || !*text) return;
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  // Only a whole decimal number from 0 to 1024 is used: "7" passes, "7x" or "-1" do not.
  if (*end != '\0' || fd < 0 || fd > 1024) return;
  static const char kLine[] = "ready\n";
  ssize_t written = write(static_cast<int>(fd), kLine, sizeof kLine - 1);
  (void)written;
  close(static_cast<int>(fd));
}

}  // namespace platform

namespace platform {

namespace {

// The launch time of VELA_STARTUP_TRACE in ns, 0 when not tracing.
int64_t LaunchNs() {
  static const int64_t launch = [] {
    const char* text = std::getenv("VELA_STARTUP_TRACE");
    if (!text || !*text) return int64_t{0};
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    return *end == '\0' && value > 0 ? static_cast<int64_t>(value) : int64_t{0};
  }();
  return launch;
}

}  // namespace

bool StartupTracing() { return LaunchNs() != 0; }

void StartupMark(const char* what) {
  const int64_t launch = LaunchNs();
  if (launch == 0) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  std::fprintf(stderr, "startup %.1f %s\n", static_cast<double>(ns - launch) / 1e6, what);
}

}  // namespace platform
