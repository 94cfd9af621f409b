// The critical section that serialises the output handler and the caches.
#pragma once

#include <mutex>

class VelaCriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

  class Lock {
   public:
    explicit Lock(VelaCriticalSection& section) : section_(section) { section_.Enter(); }
    ~Lock() { section_.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    VelaCriticalSection& section_;
  };

 private:
  std::recursive_mutex mutex_;
};
