// The single-instance guard: a lock file that only one process can hold, and
// a channel beside it through which a later start asks the running copy to
// bring its window to the front.
#pragma once

#include <string>
#include <thread>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another process holds the lock of this name. The lock lives in
  // $VELA_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp (with the user id); any
  // name will do (characters a file name cannot hold are spelled out). The
  // holder listens for later starts: each request to show the window becomes
  // a kMsgShowRequest message, which the frame loop answers with
  // AnswerShowRequest.
  bool Acquire(const std::string& name);
  void ReleaseLock();

 private:
  void Listen(const std::string& name);
  void StopListening();

  int fd_ = -1;
  int listener_ = -1;
  std::string channel_path_;
  std::thread answering_;
};

// Asks the process that holds the lock of this name to bring its window to
// the front; true when it did within timeout_ms. False when none answers (an
// older program, one that hangs or shows a box that holds its frame loop).
bool AskRunningInstanceToShow(const std::string& name, int timeout_ms);

// The holder's side: whether a request waits (the message wait ends for
// it), true once for each request that came since the last call (the
// message pump turns it into kMsgShowRequest)...
bool ShowRequestPending();
bool TakeShowRequest();
// ... and the answer once the window was shown (or could not be).
void AnswerShowRequest(bool shown);

}  // namespace platform
