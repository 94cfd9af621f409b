// The single-instance guard: a lock file that only one process can hold.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another process holds the lock of this name. The lock lives in
  // $VELA_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp (with the user id).
  bool Acquire(const std::string& name);
  void ReleaseLock();

 private:
  int fd_ = -1;
};

}  // namespace platform
