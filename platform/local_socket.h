// Unix-domain sockets between programs of the same user on this machine
// (the debug link and its sender). The socket lies in a folder only its
// user may enter, and each connection says which user made it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class LocalConnection {
 public:
  explicit LocalConnection(int fd) : fd_(fd) {}
  ~LocalConnection();
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;

  // The user the kernel recorded for the other end when it connected;
  // false when it cannot be told.
  bool PeerUser(uint32_t* uid) const;
  // The other end runs as this process's user.
  bool PeerIsSameUser() const;

  enum class ReadStatus {
    kMore,      // everything that has arrived was read; more may come
    kEnd,       // the other end finished sending
    kTooLarge,  // more than the limit arrived
    kError,
  };
  // Reads what has arrived, without waiting, onto *bytes, which may grow to
  // limit bytes in all.
  ReadStatus ReadAvailable(std::string* bytes, size_t limit);
  // Reads until the other end finishes sending (waiting), at most limit
  // bytes; false on an error or when more would come.
  bool ReadToEnd(std::string* bytes, size_t limit);
  // Sends all the bytes (waiting as needed); false on an error.
  bool WriteAll(std::string_view bytes);
  // Tells the other end nothing more will be sent.
  void FinishSending();

 private:
  int fd_;
};

class LocalListener {
 public:
  LocalListener() = default;
  ~LocalListener() { Close(); }
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;

  // Makes the folder (and the folders above it) when missing; the folder
  // must be this user's own and is kept to mode 0700. A socket left there
  // by an earlier run is replaced. False with *error set.
  bool Listen(const std::string& folder, const std::string& name, std::string* error);
  // A connection that waits to be taken, or null; never waits.
  std::unique_ptr<LocalConnection> Accept();
  // Stops listening and removes the socket.
  void Close();
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Connects to the socket at path; null with *error set.
std::unique_ptr<LocalConnection> ConnectLocal(const std::string& path, std::string* error);

}  // namespace platform
