#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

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

bool TakeQuitSignal() { return g_quit_signal.exchange(false); }

void ReportReady() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* text = std::getenv("VELA_READY_FD");
  if (!text || !*text) return;
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  if (*end != '\0' || fd < 0 || fd > 1024) return;
  static const char kLine[] = "ready\n";
  ssize_t written = write(static_cast<int>(fd), kLine, sizeof kLine - 1);
  (void)written;
  close(static_cast<int>(fd));
}

}  // namespace platform
