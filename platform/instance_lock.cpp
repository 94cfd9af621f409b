#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShown[] = "shown\n";
constexpr char kNotShown[] = "busy\n";
// How long a request waits for the frame loop to show the window.
constexpr int kAnswerWaitMs = 2000;

// Letters, digits, "-" and "_" stay; any other byte is spelled "%XX", so that
// any identification gives a file name of its own.
std::string FileNamePart(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string part;
  for (unsigned char c : name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (plain) {
      part += static_cast<char>(c);
    } else {
      part += '%';
      part += kHex[c >> 4];
      part += kHex[c & 0xF];
    }
  }
  return part;
}

// The lock's path without its ending (".lock" for the lock, ".sock" for the
// channel).
std::string LockStem(const std::string& name) {
  const std::string part = FileNamePart(name);
  if (const char* dir = std::getenv("VELA_LOCK_DIR"); dir && *dir) return std::string(dir) + "/" + part;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return std::string(dir) + "/" + part;
  return "/tmp/" + part + "-" + std::to_string(getuid());
}

bool ChannelAddress(const std::string& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A line from the other end, up to its time.
std::string ReadLine(int fd, int timeout_ms) {
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char c = 0;
  while (line.size() < 16) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    if (read(fd, &c, 1) != 1) break;
    line += c;
    if (c == '\n') break;
  }
  return line;
}

void WriteText(int fd, const char* text) {
  // MSG_NOSIGNAL: a peer that gave up is no reason to end.
  send(fd, text, std::strlen(text), MSG_NOSIGNAL);
}

// The requests the frame loop has not taken yet, and its answers.
std::mutex g_show_mutex;
std::condition_variable g_show_answered;
std::atomic<bool> g_show_requested{false};
uint64_t g_requests = 0;  // made so far (under the mutex)
uint64_t g_answers = 0;   // answered so far
bool g_last_shown = false;

// One request: hands it to the frame loop and waits for its answer.
bool RequestShow() {
  std::unique_lock<std::mutex> lock(g_show_mutex);
  const uint64_t mine = ++g_requests;
  g_show_requested = true;
  const bool answered =
      g_show_answered.wait_for(lock, std::chrono::milliseconds(kAnswerWaitMs), [mine] { return g_answers >= mine; });
  return answered && g_last_shown;
}

}  // namespace

InstanceLock::~InstanceLock() { ReleaseLock(); }

bool InstanceLock::Acquire(const std::string& name) {
  ReleaseLock();
  int fd = open((LockStem(name) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not keep the game from running
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  Listen(name);
  return true;
}

// Held by the lock, the channel's name is this process's: one left by a copy
// that crashed is replaced.
void InstanceLock::Listen(const std::string& name) {
  sockaddr_un address;
  const std::string path = LockStem(name) + ".sock";
  if (!ChannelAddress(path, &address)) return;
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return;
  unlink(path.c_str());
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0) {
    close(listener);
    return;
  }
  listener_ = listener;
  channel_path_ = path;
  answering_ = std::thread([listener] {
    for (;;) {
      int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // shut down
      }
      if (ReadLine(peer, kAnswerWaitMs) == kShowRequest) WriteText(peer, RequestShow() ? kShown : kNotShown);
      close(peer);
    }
  });
}

void InstanceLock::StopListening() {
  if (listener_ < 0) return;
  shutdown(listener_, SHUT_RDWR);  // ends the wait in accept
  if (answering_.joinable()) answering_.join();
  close(listener_);
  listener_ = -1;
  unlink(channel_path_.c_str());
  channel_path_.clear();
}

void InstanceLock::ReleaseLock() {
  StopListening();
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

bool AskRunningInstanceToShow(const std::string& name, int timeout_ms) {
  sockaddr_un address;
  if (!ChannelAddress(LockStem(name) + ".sock", &address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool shown = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    WriteText(fd, kShowRequest);
    shown = ReadLine(fd, timeout_ms) == kShown;
  }
  close(fd);
  return shown;
}

bool ShowRequestPending() { return g_show_requested.load(); }
bool TakeShowRequest() { return g_show_requested.exchange(false); }

void AnswerShowRequest(bool shown) {
  {
    std::lock_guard<std::mutex> lock(g_show_mutex);
    g_answers = g_requests;
    g_last_shown = shown;
  }
  g_show_answered.notify_all();
}

}  // namespace platform
