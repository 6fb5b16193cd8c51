#pragma once
// A named single-instance guard and the way a second copy asks the running one to
// come forward.
//
// The guard is an advisory lock (flock) on NAME-HASH.lock in the instance folder,
// where HASH is taken from the settings store's path: two copies never share one store, and
// copies on different stores do not meet. The kernel drops the lock when its holder ends, however
// it ends, so a crash leaves nothing that blocks the next start.
//
// The running copy's "window class name" is the path of a datagram socket beside the lock file.
// A request is one datagram ("activate\n", optionally followed by the absolute path of a file to
// open, at most 4096 bytes of it): it arrives whole together with the sender's credentials, so the
// listener never waits for a slow or silent peer, and a sender never waits for a stuck listener.
#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// $XDG_RUNTIME_DIR when it is an absolute path to a folder owned by this user with no rights for
// group or others, else the folder "tanzaku" in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), which the guard makes private. The guard falls back to /tmp/tanzaku-UID only when
// that cannot be made or used. Nothing is made here.
std::string InstanceFolder();

// Makes `path` a folder with mode 0700 whatever the umask, or accepts the one already there when
// it is a folder (not a link) owned by this user with no rights for group or others. Anything
// else is refused and left as it is, so a hostile shared folder cannot redirect the guard.
// Returns an empty text on success, else what is wrong.
std::string MakePrivateFolder(const std::string& path);

// The FNV-1a 64 hash of the bytes, as 16 lowercase hex digits.
std::string StoreHash(std::string_view storePath);

class InstanceGuard {
 public:
  // Not held, no other copy, no error.
  InstanceGuard() = default;
  InstanceGuard(InstanceGuard&& other) noexcept;
  InstanceGuard& operator=(InstanceGuard&& other) noexcept;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;
  ~InstanceGuard();

  // Takes the guard for the store at `storePath`, spelt as the caller opens it (pass it made
  // absolute: the text is hashed, not the file). Never waits. Exactly one of three outcomes:
  // IsHeld(); AlreadyExisted() (another process holds it); or neither, with Error() telling why
  // the guard could not be made. The caller treats that last case as "no other copy" and runs.
  static InstanceGuard Create(std::string_view name, const std::string& storePath);

  bool IsHeld() const { return m_bHeld; }
  bool AlreadyExisted() const { return m_bAlreadyExisted; }
  // Why Create or Listen failed; empty when nothing did.
  const std::string& Error() const { return m_strError; }
  // Known whenever the instance folder is; a second copy may compare a stored socket path to its
  // own SocketPath(), as both copies name the same folder and hash.
  const std::string& LockPath() const { return m_strLockPath; }
  const std::string& SocketPath() const { return m_strSocketPath; }

  // Only while held: opens the non-blocking socket at SocketPath() with mode 0600, replacing a
  // socket left by a copy that ended without removing it (nothing else at that path is removed).
  // On failure returns false, sets Error() and the guard stays held.
  bool Listen();
  // For the host to poll for readability; -1 when not listening.
  int ListenFd() const { return m_fdListen; }
  // Reads the requests that are waiting and counts the valid ones: the exact request text, with
  // nothing sent along, from a process of this user. Never blocks; 0 when not listening. A flood
  // is read in parts: what one call leaves keeps ListenFd() readable.
  int TakeActivationRequests();
  // The same, giving each valid request's path: empty for a plain request to come forward.
  std::vector<std::string> TakeRequests();

  // Removes the socket, then unlocks and closes. In a process forked from the holder it only
  // closes its copies, so a child that ends never frees its parent's guard.
  void Release();

 private:
  int m_fdLock = -1;
  int m_fdListen = -1;
  pid_t m_pidOwner = 0;  // the process that took the guard
  bool m_bHeld = false;
  bool m_bAlreadyExisted = false;
  std::string m_strError;
  std::string m_strLockPath;
  std::string m_strSocketPath;
};

// Asks the copy listening at `socketPath` to come forward, and to open `filePath` when one is
// given (absolute, no NUL, at most 4096 bytes; anything else is not sent). The socket path must
// name a socket (not a link) owned by this user. Never waits: false at once when nobody listens,
// the listener's queue is full, or the path is anything else.
bool RequestActivation(const std::string& socketPath, const std::string& filePath = {});

// The path a request's bytes carry (empty for a plain request), or nullopt when they are no
// valid request.
std::optional<std::string> ActivationPath(std::string_view data);

}  // namespace platform
