#include "platform/InstanceGuard.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kRequest = "activate\n";
// A request may carry one absolute path after the request text; a longer datagram is refused.
constexpr std::size_t kMaxRequestPath = 4096;
constexpr std::size_t kMaxRequestSize = kRequest.size() + kMaxRequestPath;
// A flood from another copy cannot keep the host in one call; what is left keeps the fd readable.
constexpr int kMaxRequestsPerCall = 64;

std::string ErrnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

bool IsPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string SharedTmpFolder() { return "/tmp/tanzaku-" + std::to_string(::geteuid()); }

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// The user's own cache folder ($XDG_CACHE_HOME, else ~/.cache); empty when none is known.
std::string CacheFolder() {
  const char* value = std::getenv("XDG_CACHE_HOME");
  std::string folder = value && value[0] == '/' ? value : "";  // a relative value is ignored
  if (folder.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    folder = home + "/.cache";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Made in the user's own cache folder: nobody else can have made it first, as anyone can in /tmp.
std::string CacheInstanceFolder() {
  const std::string cache = CacheFolder();
  return cache.empty() ? std::string() : cache + "/tanzaku";
}

std::string FallbackFolder() {
  std::string folder = CacheInstanceFolder();
  return folder.empty() ? SharedTmpFolder() : folder;
}

// The runtime folder when it can be used as it is; nullopt means the fallback is to be made.
std::optional<std::string> UsableRuntimeFolder() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (!value || value[0] != '/') return std::nullopt;
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !IsPrivateFolder(st)) return std::nullopt;
  return folder;
}

// The socket address of `path`; nullopt when the path cannot be one (too long, or holds a NUL).
std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path ||
      path.find('\0') != std::string::npos)
    return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string InstanceFolder() { return UsableRuntimeFolder().value_or(FallbackFolder()); }

std::string MakePrivateFolder(const std::string& path) {
  if (path.empty()) return "no folder named";
  if (::mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken the owner's own rights.
    if (::chmod(path.c_str(), 0700) != 0) return ErrnoText("folder " + path, errno);
  } else if (errno != EEXIST) {
    return ErrnoText("cannot create folder " + path, errno);
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return ErrnoText("folder " + path, errno);
  if (!S_ISDIR(st.st_mode)) return "folder " + path + ": not a folder";
  if (st.st_uid != ::geteuid()) return "folder " + path + ": owned by another user";
  if ((st.st_mode & 077) != 0) return "folder " + path + ": open to other users";
  return {};
}

std::string StoreHash(std::string_view storePath) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : storePath) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept
    : m_fdLock(std::exchange(other.m_fdLock, -1)),
      m_fdListen(std::exchange(other.m_fdListen, -1)),
      m_pidOwner(std::exchange(other.m_pidOwner, 0)),
      m_bHeld(std::exchange(other.m_bHeld, false)),
      m_bAlreadyExisted(std::exchange(other.m_bAlreadyExisted, false)),
      m_strError(std::move(other.m_strError)),
      m_strLockPath(std::move(other.m_strLockPath)),
      m_strSocketPath(std::move(other.m_strSocketPath)) {}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    Release();
    m_fdLock = std::exchange(other.m_fdLock, -1);
    m_fdListen = std::exchange(other.m_fdListen, -1);
    m_pidOwner = std::exchange(other.m_pidOwner, 0);
    m_bHeld = std::exchange(other.m_bHeld, false);
    m_bAlreadyExisted = std::exchange(other.m_bAlreadyExisted, false);
    m_strError = std::move(other.m_strError);
    m_strLockPath = std::move(other.m_strLockPath);
    m_strSocketPath = std::move(other.m_strSocketPath);
  }
  return *this;
}

InstanceGuard::~InstanceGuard() { Release(); }

InstanceGuard InstanceGuard::Create(std::string_view name, const std::string& storePath) {
  InstanceGuard guard;
  const std::string leaf = "/" + std::string(name) + "-" + StoreHash(storePath);
  const auto useFolder = [&](const std::string& folder) {
    guard.m_strLockPath = folder + leaf + ".lock";
    guard.m_strSocketPath = folder + leaf + ".sock";
  };
  if (const std::optional<std::string> runtimeFolder = UsableRuntimeFolder()) {
    useFolder(*runtimeFolder);
  } else {
    // The cache folder first; the shared /tmp only when that cannot be used, or its paths
    // would be too long for the socket.
    std::string problem = "no cache folder";
    if (const std::string cache = CacheFolder(); !cache.empty()) {
      const std::string folder = CacheInstanceFolder();
      if ((folder + leaf + ".sock").size() >= sizeof(sockaddr_un::sun_path)) {
        problem = "folder " + folder + ": path too long for a socket";
      } else {
        // Made 0700 when absent, as the base folders of the user are.
        if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
          problem = ErrnoText("cannot create folder " + cache, errno);
        else
          problem = MakePrivateFolder(folder);
        if (problem.empty()) useFolder(folder);
      }
    }
    if (!problem.empty()) {
      useFolder(SharedTmpFolder());
      guard.m_strError = MakePrivateFolder(SharedTmpFolder());
      if (!guard.m_strError.empty()) return guard;
    }
  }

  // O_NONBLOCK: whatever sits at the path, opening it must not wait.
  const int fd = ::open(guard.m_strLockPath.c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    guard.m_strError = ErrnoText("lock file " + guard.m_strLockPath, errno);
    return guard;
  }
  guard.m_fdLock = fd;
  guard.m_pidOwner = ::getpid();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    guard.m_strError = "lock file " + guard.m_strLockPath + ": not a regular file";
    CloseFd(guard.m_fdLock);
    return guard;
  }
  // A umask that took the owner's rights would lock the next copy out of the file, and a copy
  // that cannot open it would think itself alone.
  if ((st.st_mode & 0600) != 0600 && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    guard.m_bHeld = true;
  } else if (errno == EWOULDBLOCK) {
    guard.m_bAlreadyExisted = true;
    CloseFd(guard.m_fdLock);
  } else {
    guard.m_strError = ErrnoText("lock file " + guard.m_strLockPath, errno);
    CloseFd(guard.m_fdLock);
  }
  return guard;
}

bool InstanceGuard::Listen() {
  if (!m_bHeld || m_pidOwner != ::getpid()) {
    m_strError = "socket " + m_strSocketPath + ": the guard is not held";
    return false;
  }
  if (m_fdListen >= 0) return true;
  const std::optional<sockaddr_un> address = SocketAddress(m_strSocketPath);
  if (!address) {
    m_strError = "socket " + m_strSocketPath + ": path too long";
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_strError = ErrnoText("socket " + m_strSocketPath, errno);
    return false;
  }
  const int on = 1;
  // Set before bind so that no request can arrive without its sender's credentials.
  // The socket's mode before bind becomes the file's; the umask can then only take rights away.
  if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 || ::fchmod(fd, 0600) != 0) {
    m_strError = ErrnoText("socket " + m_strSocketPath, errno);
    ::close(fd);
    return false;
  }
  const auto* raw = reinterpret_cast<const sockaddr*>(&*address);
  int rc = ::bind(fd, raw, sizeof *address);
  if (rc != 0 && errno == EADDRINUSE) {
    // Left by a copy that ended without removing it: we hold the guard, so nobody listens there.
    struct stat st {};
    if (::lstat(m_strSocketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      ::unlink(m_strSocketPath.c_str());
      rc = ::bind(fd, raw, sizeof *address);
    } else {
      m_strError = "socket " + m_strSocketPath + ": something else is in the way";
      ::close(fd);
      return false;
    }
  }
  if (rc != 0 || ::chmod(m_strSocketPath.c_str(), 0600) != 0) {
    m_strError = ErrnoText("socket " + m_strSocketPath, errno);
    ::close(fd);
    return false;
  }
  m_fdListen = fd;
  return true;
}

std::optional<std::string> ActivationPath(std::string_view data) {
  if (data.size() > kMaxRequestSize || data.substr(0, kRequest.size()) != kRequest)
    return std::nullopt;
  const std::string_view path = data.substr(kRequest.size());
  if (path.empty()) return std::string();
  if (path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

int InstanceGuard::TakeActivationRequests() { return int(TakeRequests().size()); }

std::vector<std::string> InstanceGuard::TakeRequests() {
  std::vector<std::string> requests;
  if (m_fdListen < 0) return requests;
  // One byte more than the longest request, so that a longer one shows as truncated.
  std::vector<char> data(kMaxRequestSize + 1);
  for (int i = 0; i < kMaxRequestsPerCall; ++i) {
    iovec part{data.data(), data.size()};
    // Room for descriptors too, so that any sent along are received here and closed.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(m_fdListen, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (size < 0) {
      if (errno == EINTR) continue;
      break;  // nothing more waiting
    }
    bool fromThisUser = false;
    bool carriesMore = false;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
      if (item->cmsg_level != SOL_SOCKET) continue;
      if (item->cmsg_type == SCM_CREDENTIALS && item->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(item), sizeof credentials);
        fromThisUser = credentials.uid == ::geteuid();
      } else if (item->cmsg_type == SCM_RIGHTS) {
        carriesMore = true;
        const std::size_t n = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t k = 0; k < n; ++k) {
          int received;
          std::memcpy(&received, CMSG_DATA(item) + k * sizeof(int), sizeof received);
          ::close(received);
        }
      }
    }
    if (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) continue;
    if (!fromThisUser || carriesMore) continue;
    if (auto path = ActivationPath(std::string_view(data.data(), std::size_t(size))))
      requests.push_back(std::move(*path));
  }
  return requests;
}

void InstanceGuard::Release() {
  if (m_pidOwner == ::getpid()) {
    // The socket goes while the guard is still ours, so it is never a successor's.
    if (m_fdListen >= 0) ::unlink(m_strSocketPath.c_str());
    if (m_fdLock >= 0) ::flock(m_fdLock, LOCK_UN);
  }
  CloseFd(m_fdListen);
  CloseFd(m_fdLock);
  m_bHeld = false;
}

bool RequestActivation(const std::string& socketPath, const std::string& filePath) {
  const std::optional<sockaddr_un> address = SocketAddress(socketPath);
  if (!address) return false;
  const std::string request = std::string(kRequest) + filePath;
  if (!ActivationPath(request)) return false;
  struct stat st {};
  if (::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ssize_t sent;
  do {
    sent = ::sendto(fd, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (sent < 0 && errno == EINTR);
  ::close(fd);
  return sent == static_cast<ssize_t>(request.size());
}

}  // namespace platform
