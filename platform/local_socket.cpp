/*
 * Wraps Unix-domain stream sockets. LocalListener makes a private folder, binds a socket in it and
 * hands out non-blocking connections. ConnectLocal opens a blocking connection to that path. On
 * either end, LocalConnection reads, writes and checks the peer's user. A typical exchange sends
 * with WriteAll, marks the end with FinishSending, and then reads until kEnd or true.
 */
#include "platform/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace platform {

namespace {

// This reads errno at the moment it is called, so it must come straight after the call that
// failed.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool FillAddress(const std::string& path, sockaddr_un* address, std::string* error) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, which is why the test is >= and not >.
  if (path.size() >= sizeof(address->sun_path)) {
    *error = "the socket's path is too long: " + path;
    return false;
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The folder is the user's own, not a link, and nobody else may enter it.
bool SecureFolder(const std::string& folder, std::string* error) {
  if (!CreateFolders(folder)) {
    *error = Reason(("cannot make " + folder).c_str());
    return false;
  }
  struct stat info;
  // lstat is used instead of stat, so a symbolic link to a folder is seen as a link and refused by
  // the test below.
  if (lstat(folder.c_str(), &info) != 0) {
    *error = Reason(folder.c_str());
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    *error = folder + " is not a folder of this user";
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    *error = Reason(("cannot restrict " + folder).c_str());
    return false;
  }
  return true;
}

}  // namespace

LocalConnection::~LocalConnection() {
  if (fd_ >= 0) close(fd_);
}

bool LocalConnection::PeerUser(uint32_t* uid) const {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  // SO_PEERCRED gives the peer's credentials as they were at connect time. A short answer counts
  // as failure.
  if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials)) return false;
  *uid = credentials.uid;
  return true;
}

bool LocalConnection::PeerIsSameUser() const {
  uint32_t uid = 0;
  return PeerUser(&uid) && uid == geteuid();
}

LocalConnection::ReadStatus LocalConnection::ReadAvailable(std::string* bytes, size_t limit) {
  char buffer[4096];
  for (;;) {
    // MSG_DONTWAIT makes each recv non-blocking even on a blocking socket. The loop stops at the
    // first read that would wait (kMore), at end of stream (kEnd), or at an error.
    const ssize_t got = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got == 0) return ReadStatus::kEnd;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? ReadStatus::kMore : ReadStatus::kError;
    }
    // The limit is checked before the append, so *bytes never grows past it. With a limit of 10, 8
    // bytes held and 4 arriving, this returns kTooLarge and keeps the 8.
    if (bytes->size() + static_cast<size_t>(got) > limit) return ReadStatus::kTooLarge;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

bool LocalConnection::ReadToEnd(std::string* bytes, size_t limit) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (bytes->size() + static_cast<size_t>(got) > limit) return false;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

bool LocalConnection::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a closed peer show up as an error here, not as a SIGPIPE that would end
    // the process. A partial send only moves the view forward.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking connection, such as one from Accept, waits up to a second for buffer room
        // and then tries again.
        pollfd wait{fd_, POLLOUT, 0};
        poll(&wait, 1, 1000);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Only the writing half is closed: the peer's reads then see end of stream, and this side can
// still read the reply.
void LocalConnection::FinishSending() { shutdown(fd_, SHUT_WR); }

bool LocalListener::Listen(const std::string& folder, const std::string& name, std::string* error) {
  Close();
  if (!SecureFolder(folder, error)) return false;
  const std::string path = folder + "/" + name;
  sockaddr_un address;
  if (!FillAddress(path, &address, error)) return false;
  struct stat info;
  // An existing socket file would make bind fail, so a stale one is removed. Any other kind of
  // file is refused, not deleted.
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      *error = path + " exists and is not a socket";
      return false;
    }
    unlink(path.c_str());  // left by a run that ended without closing it
  }
  // The listening socket is non-blocking so that Accept never waits. fd_ and path_ are set only
  // after both bind and listen succeed.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = Reason("socket");
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
    *error = Reason(path.c_str());
    close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

std::unique_ptr<LocalConnection> LocalListener::Accept() {
  if (fd_ < 0) return nullptr;
  const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  return fd < 0 ? nullptr : std::make_unique<LocalConnection>(fd);
}

void LocalListener::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(path_.c_str());
  path_.clear();
}

std::unique_ptr<LocalConnection> ConnectLocal(const std::string& path, std::string* error) {
  sockaddr_un address;
  if (!FillAddress(path, &address, error)) return nullptr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = Reason("socket");
    return nullptr;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    *error = Reason(path.c_str());
    close(fd);
    return nullptr;
  }
  return std::make_unique<LocalConnection>(fd);
}

}  // namespace platform
