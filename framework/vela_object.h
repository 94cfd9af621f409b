// Small base types: the object base, the exception base, the critical section.
#pragma once

#include <mutex>

class VelaObject {
 public:
  virtual ~VelaObject() = default;
};

class VelaException {
 public:
  virtual ~VelaException() = default;
  virtual const char* Message() const { return ""; }
};

// Thrown from the application's Step when a quit was requested; it unwinds
// whatever is waiting and is caught by the application's Run.
class VelaAppQuitException : public VelaException {};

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
