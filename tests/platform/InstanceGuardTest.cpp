/*
 * Tests the guard that lets one copy of the program run per store, and the socket through which a
 * later copy asks the first to come forward or open a file. Forked processes take the guard,
 * report the outcome over a pipe and then end or are killed, since the lock must work between
 * processes and outlast no crash. Raw datagrams imitate malformed and foreign requests. The
 * runtime folder is redirected through the environment, which keeps locks and sockets inside
 * temporary folders.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "platform/InstanceGuard.h"

namespace {

constexpr std::string_view kGuardName = "Tanzaku_Yugure";

using platform::InstanceGuard;
namespace fs = std::filesystem;

// The exact bytes of a request that names no file; a request with a file has its absolute path
// after the newline.
constexpr std::string_view kRequest = "activate\n";

// Points $XDG_RUNTIME_DIR at `folder` for the life of the object.
// Sets or (with nullptr) unsets a variable of the environment while it lives.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value) : m_strName(name) {
    // The value is copied before the variable changes, because a later setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentOverride() {
    // A variable that was unset is unset again and not left empty; the optional keeps the two
    // apart.
    if (m_old)
      ::setenv(m_strName.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_strName.c_str());
  }
  // A copy would restore the variable a second time, possibly after something else had changed it.
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  std::string m_strName;
  std::optional<std::string> m_old;
};

class RuntimeFolderOverride : public EnvironmentOverride {
 public:
  explicit RuntimeFolderOverride(const char* folder)
      : EnvironmentOverride("XDG_RUNTIME_DIR", folder) {}
};

// Another process that takes the guard for a store, tells what it got, and holds the guard until
// it is told to end or is killed.
class GuardProcess {
 public:
  // One character each, so a result crosses the pipe as a single byte. A Result of 0 means that
  // the process could not be started or ended without reporting.
  enum Outcome : char { kHeld = 'H', kAlreadyExisted = 'E', kFailed = 'F', kListenFailed = 'L' };

  // Returns after the child has reported, so by then the child either holds the guard or has
  // failed to get it, and tests need no sleeping.
  explicit GuardProcess(const std::string& storePath, bool listen = false) {
    int report[2];
    int command[2];
    if (::pipe(report) != 0 || ::pipe(command) != 0) return;
    // Empties the output buffers before the fork, so the child has no copy of pending text to
    // print again.
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(report[0]);
      ::close(command[1]);
      InstanceGuard guard = InstanceGuard::Create(kGuardName, storePath);
      // A guard already taken and a guard that could not be made are separate outcomes; both leave
      // IsHeld false.
      char outcome = guard.IsHeld() ? kHeld : guard.AlreadyExisted() ? kAlreadyExisted : kFailed;
      if (outcome == kHeld && listen && !guard.Listen()) outcome = kListenFailed;
      (void)!::write(report[1], &outcome, 1);
      char ignored;
      (void)!::read(command[0], &ignored, 1);  // returns when the parent closes its end
      guard.Release();
      ::_exit(0);
    }
    ::close(report[1]);
    ::close(command[0]);
    // The child waits until every copy of this write end is closed, including those inherited by
    // processes forked later. Such processes must be gone before End is called, or its wait does
    // not finish.
    m_fdCommand = command[1];
    if (::read(report[0], &m_outcome, 1) != 1) m_outcome = 0;
    ::close(report[0]);
  }
  GuardProcess(const GuardProcess&) = delete;
  GuardProcess& operator=(const GuardProcess&) = delete;
  // Also covers a test that stops early at a failed assertion: no child is left holding a lock.
  ~GuardProcess() { Kill(); }

  char Result() const { return m_outcome; }
  // Lets it release the guard and end normally.
  void End() {
    // Does nothing when the process never started or has already been ended, so the destructor can
    // follow an explicit End or Kill.
    if (m_pid <= 0) return;
    ::close(m_fdCommand);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  // Ends it the way a crash would: nothing of its own runs.
  void Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    ::close(m_fdCommand);
    // The child has been waited for by now, so the kernel has closed its files and its lock is
    // free when this returns.
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_fdCommand = -1;
  char m_outcome = 0;
};

// Runs `body` in a child process and returns its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  // As in GuardProcess, keeps the child from printing the parent's buffered text again. Checks
  // inside the body are lost to the parent, so a body reports through its exit code.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // Leaves without running destructors or exit handlers, which belong to the parent's test run.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // On Linux the field has 108 bytes, so at most 107 are copied and the last stays zero. A longer
  // path is cut, not refused.
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  return address;
}

// Sends one datagram as a careless or hostile peer might, optionally carrying a descriptor.
bool SendRaw(const std::string& path, std::string_view bytes, int fdToPass = -1) {
  // Without SOCK_NONBLOCK a full queue would make the sender wait forever; here the send fails,
  // and one test relies on that to find out when a queue is full.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_un address = Address(path);
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_name = &address;
  message.msg_namelen = sizeof address;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Ancillary data must be aligned like its header, which a plain char array does not promise.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
  if (fdToPass >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* item = CMSG_FIRSTHDR(&message);
    item->cmsg_level = SOL_SOCKET;
    item->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN counts the header and the data without the padding at the end; the buffer above is
    // sized with CMSG_SPACE, which includes it.
    item->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(item), &fdToPass, sizeof(int));
  }
  // A datagram goes out whole or not at all. An empty one returns 0, which equals its size and so
  // counts as sent.
  const bool sent = ::sendmsg(fd, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return sent;
}

// A socket bound at `path`, of the given type; the caller closes it.
int BoundSocket(const std::string& path, int type) {
  const int fd = ::socket(AF_UNIX, type | SOCK_NONBLOCK, 0);
  const sockaddr_un address = Address(path);
  // Binding creates the socket file, and closing the descriptor later does not remove it.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsReadable(int fd) {
  // A timeout of zero makes this a look at the queue, not a wait.
  pollfd item{fd, POLLIN, 0};
  return ::poll(&item, 1, 0) == 1 && (item.revents & POLLIN);
}

unsigned Mode(const fs::path& path) {
  struct stat st {};
  // lstat looks at the path itself, so a link reports its own mode. The value for a missing path
  // has bits outside the mask and cannot be mistaken for a mode.
  if (::lstat(path.c_str(), &st) != 0) return ~0u;
  return st.st_mode & 07777;
}

bool IsSocket(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Gives each test its own store folder and its own runtime folder, so guards from different tests
// cannot meet.
class InstanceGuardTest : public testing::Test {
 protected:
  // The tests never create this file; its path alone tells one store from another.
  std::string Store(const std::string& name) const { return m_dir.File(name).string(); }
  // Where the guard of a store would lock, without taking it.
  std::string LockPathOf(const std::string& name) const {
    // Must match the name the guard builds: guard name, dash, hash of the store path, ending.
    return m_runtime.File("Tanzaku_Yugure-" + platform::StoreHash(Store(name)) + ".lock");
  }

  testsupport::TempDir m_dir;
  testsupport::TempDir m_runtime;  // made 0700 and ours, as a session's runtime folder is
  // Reads the path of m_runtime, so it has to be declared after it.
  RuntimeFolderOverride m_override{m_runtime.Path().c_str()};
};

// Runs the same story twice, once with a normal end and once with a kill, because the guard must
// come free both ways. While it is taken, another process and this one are both turned away.
TEST_F(InstanceGuardTest, SecondProcessFindsTheGuardTakenUntilTheFirstEnds) {
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "first copy killed" : "first copy ended");
    GuardProcess first(Store("a.db"), /*listen=*/true);
    ASSERT_EQ(first.Result(), GuardProcess::kHeld);
    {
      GuardProcess second(Store("a.db"));
      EXPECT_EQ(second.Result(), GuardProcess::kAlreadyExisted);
      InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
      EXPECT_TRUE(guard.AlreadyExisted());
      EXPECT_FALSE(guard.IsHeld());
      // Finding the guard taken is an ordinary answer, so no error text goes with it.
      EXPECT_EQ(guard.Error(), "");
      EXPECT_FALSE(guard.Listen());
      EXPECT_EQ(guard.ListenFd(), -1);
    }
    crash ? first.Kill() : first.End();
    // After the kill the old socket file is still there, so listening here also has to replace it.
    GuardProcess next(Store("a.db"), /*listen=*/true);
    EXPECT_EQ(next.Result(), GuardProcess::kHeld);
    next.End();
    // A copy that ends normally takes its socket with it.
    EXPECT_FALSE(fs::exists(InstanceGuard::Create(kGuardName, Store("a.db")).SocketPath()));
  }
}

TEST_F(InstanceGuardTest, CopiesOnDifferentStoresDoNotMeet) {
  GuardProcess first(Store("a.db"));
  ASSERT_EQ(first.Result(), GuardProcess::kHeld);
  // The temporary process is killed at the end of the statement, which frees b.db for the guard
  // taken further down.
  EXPECT_EQ(GuardProcess(Store("b.db")).Result(), GuardProcess::kHeld);
  EXPECT_EQ(GuardProcess(Store("a.db")).Result(), GuardProcess::kAlreadyExisted);

  // Another process has this store, so the guard is not held; its paths are filled in all the
  // same.
  InstanceGuard a = InstanceGuard::Create(kGuardName, Store("a.db"));
  InstanceGuard b = InstanceGuard::Create(kGuardName, Store("b.db"));
  EXPECT_TRUE(b.IsHeld());
  const std::string stem = m_runtime.Path().string() + "/Tanzaku_Yugure-";
  EXPECT_EQ(a.LockPath(), stem + platform::StoreHash(Store("a.db")) + ".lock");
  EXPECT_EQ(a.SocketPath(), stem + platform::StoreHash(Store("a.db")) + ".sock");
  EXPECT_NE(a.LockPath(), b.LockPath());
  EXPECT_NE(a.SocketPath(), b.SocketPath());
  // The name must not change between versions, or an older and a newer copy would share a store.
  EXPECT_EQ(platform::StoreHash(""), "cbf29ce484222325");
  EXPECT_EQ(platform::StoreHash("a"), "af63dc4c8601ec8c");
}

TEST_F(InstanceGuardTest, RequestsFromAnotherProcessAreCountedAndOnlyValidOnes) {
  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.IsHeld());
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  ASSERT_GE(guard.ListenFd(), 0);
  EXPECT_EQ(guard.TakeActivationRequests(), 0);  // nothing waiting: returns, does not wait

  const std::string path = guard.SocketPath();
  EXPECT_EQ(InChild([&] { return platform::RequestActivation(path) ? 0 : 1; }), 0);
  // Near misses: no newline, the request twice in one datagram, nothing at all, 200 bytes of
  // filler, and the right bytes with a descriptor attached. One proper request follows them.
  EXPECT_EQ(InChild([&] {
              const int fd = ::open("/dev/null", O_RDONLY);
              const bool sent = SendRaw(path, "activate") &&
                                SendRaw(path, "activate\nactivate\n") && SendRaw(path, "") &&
                                SendRaw(path, std::string(200, 'a')) && SendRaw(path, kRequest, fd);
              return sent && platform::RequestActivation(path) ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(IsReadable(guard.ListenFd()));
  // open returns the lowest free number, so opening and closing a file learns that number before
  // the requests are read.
  const int probe = ::open("/dev/null", O_RDONLY);
  ::close(probe);
  // One request from the first child and the last one from the second; the five raw datagrams do
  // not count.
  EXPECT_EQ(guard.TakeActivationRequests(), 2);
  // The descriptor sent along was closed, not kept: the lowest free number is still free.
  const int after = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(after, probe);
  ::close(after);
  EXPECT_FALSE(IsReadable(guard.ListenFd()));
  // The first call emptied the queue, rejected datagrams included.
  EXPECT_EQ(guard.TakeActivationRequests(), 0);
}

TEST_F(InstanceGuardTest, ARequestCarriesTheFileToOpenFromAnotherProcess) {
  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  const std::string socket = guard.SocketPath();
  const std::string notUtf8 = "/books/\x82\xA0\xFF.txt";  // bytes as the file system has them
  // 4096 bytes with the slash, the longest path accepted. The raw datagram with one more x, at
  // 4097, is dropped.
  const std::string longest = "/" + std::string(4095, 'x');
  EXPECT_EQ(InChild([&] {
              const bool sent = platform::RequestActivation(socket, "/books/a b.txt") &&
                                platform::RequestActivation(socket) &&
                                platform::RequestActivation(socket, notUtf8) &&
                                platform::RequestActivation(socket, longest);
              // Garbage and near misses, sent raw: none of them is a request.
              const bool raw = SendRaw(socket, std::string(100 * 1024, 'x')) &&
                               SendRaw(socket, "activate\n" + std::string(100 * 1024, 'x')) &&
                               SendRaw(socket, "activate\n" + longest + "x") &&
                               SendRaw(socket, "activate\nrelative.txt") &&
                               SendRaw(socket, std::string("activate\n/a\0b", 13)) &&
                               SendRaw(socket, "activate /a.txt");
              // All ten datagrams must fit in the queue, since the guard reads none of them until
              // the child has ended.
              return sent && raw ? 0 : 1;
            }),
            0);
  // Requests come out in the order sent, with an empty string where no file was named. Bytes that
  // are not UTF-8 pass through unchanged.
  const std::vector<std::string> expected = {"/books/a b.txt", "", notUtf8, longest};
  EXPECT_EQ(guard.TakeRequests(), expected);
  EXPECT_FALSE(IsReadable(guard.ListenFd()));
}

TEST(InstanceGuardRequest, OnlyAnAbsolutePathOfBoundedLengthIsSent) {
  // Refused before anything is sent: the listener never sees a request it would drop.
  testsupport::TempDir runtime;
  RuntimeFolderOverride override(runtime.Path().c_str());
  InstanceGuard guard = InstanceGuard::Create(kGuardName, runtime.File("a.db").string());
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  // A relative path, one of 4097 bytes, and one with a zero byte inside; the explicit length keeps
  // that byte in the string.
  const std::string cases[] = {"relative.txt", "/" + std::string(4096, 'x'),
                               std::string("/a\0b", 4)};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file.substr(0, 20));
    EXPECT_FALSE(platform::RequestActivation(guard.SocketPath(), file));
  }
  EXPECT_EQ(guard.TakeActivationRequests(), 0);
}

TEST_F(InstanceGuardTest, RequestsFromOtherUsersAreNotCounted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  // Open the way for the other user, as a mistake elsewhere might.
  fs::permissions(m_runtime.Path(), fs::perms(0711));
  // With the folder and socket opened up, file permissions no longer stop the other user, so it is
  // left to the guard to look at who sent the request.
  fs::permissions(guard.SocketPath(), fs::perms(0666));
  const std::string path = guard.SocketPath();
  EXPECT_EQ(InChild([&] {
              // Groups go first and the user last, because after setuid the process may no longer
              // change the others. The exit codes tell the failures apart: 2 for this step, 3 for
              // a request that was wrongly accepted, 1 for a raw send that failed.
              if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                return 2;
              // The socket is not the other user's, so the proper way refuses; the raw one passes.
              if (platform::RequestActivation(path)) return 3;
              return SendRaw(path, kRequest) ? 0 : 1;
            }),
            0);
  // The datagram did arrive, so the zero below means it was dropped on reading and not lost on the
  // way.
  EXPECT_TRUE(IsReadable(guard.ListenFd()));
  EXPECT_EQ(guard.TakeActivationRequests(), 0);
}

TEST_F(InstanceGuardTest, SocketOfACrashedCopyIsReplaced) {
  std::string path;
  {
    GuardProcess crashed(Store("a.db"), /*listen=*/true);
    ASSERT_EQ(crashed.Result(), GuardProcess::kHeld);
    // The guard is taken, so this Create serves just to learn the socket path.
    path = InstanceGuard::Create(kGuardName, Store("a.db")).SocketPath();
    EXPECT_TRUE(platform::RequestActivation(path));
    crashed.Kill();
  }
  // A killed process cannot clean up, so its socket file stays behind.
  ASSERT_TRUE(IsSocket(path));
  EXPECT_FALSE(platform::RequestActivation(path));  // nobody listens there now

  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.IsHeld());
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  EXPECT_TRUE(platform::RequestActivation(path));
  // Just the new request counts: the one queued for the killed copy went with its socket.
  EXPECT_EQ(guard.TakeActivationRequests(), 1);
}

TEST_F(InstanceGuardTest, ListenRemovesOnlyASocket) {
  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.IsHeld());
  // An ordinary file in the socket's place may be someone's data, so Listen has to fail and leave
  // its contents alone.
  testsupport::WriteBytes(guard.SocketPath(), "notes");
  EXPECT_FALSE(guard.Listen());
  EXPECT_NE(guard.Error(), "");
  EXPECT_EQ(guard.ListenFd(), -1);
  // The lock and the socket are independent: a copy that cannot listen still keeps others off the
  // store.
  EXPECT_TRUE(guard.IsHeld());
  EXPECT_EQ(testsupport::ReadBytes(guard.SocketPath()), "notes");
}

TEST_F(InstanceGuardTest, RequestActivationRefusesAnythingButAListeningCopy) {
  InstanceGuard live = InstanceGuard::Create(kGuardName, Store("live.db"));
  ASSERT_TRUE(live.Listen()) << live.Error();
  std::vector<int> fds;
  const auto at = [&](const std::string& name) { return m_dir.File(name).string(); };

  fs::create_directory(at("folder"));
  testsupport::WriteBytes(at("file"), "activate\n");
  // Leads to a live listener, yet is refused because the path itself is a link.
  fs::create_symlink(live.SocketPath(), at("link"));
  fds.push_back(BoundSocket(at("stream"), SOCK_STREAM));
  ::listen(fds.back(), 1);
  ::close(BoundSocket(at("stale"), SOCK_DGRAM));
  // A listener that reads nothing: its queue fills, and a sender must not wait for room.
  fds.push_back(BoundSocket(at("stuck"), SOCK_DGRAM));
  // Ends when the queue is full and the non-blocking send fails.
  while (SendRaw(at("stuck"), kRequest)) {
  }

  // The path with a zero byte added would become the live socket's own path if it were cut at that
  // byte. The last one, at 201 bytes, does not fit in a socket address.
  const std::string cases[] = {
      "",
      at("missing"),
      at("folder"),
      at("file"),
      at("link"),
      at("stream"),
      at("stale"),
      at("stuck"),
      live.SocketPath() + std::string(1, '\0'),
      "/" + std::string(200, 'x'),
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(platform::RequestActivation(path));
  }
  // None of the refused paths may have reached the live guard, not even the link to it. The two
  // lines after this show that it was listening all along.
  EXPECT_EQ(live.TakeActivationRequests(), 0);
  EXPECT_TRUE(platform::RequestActivation(live.SocketPath()));
  EXPECT_EQ(live.TakeActivationRequests(), 1);
  for (int fd : fds) ::close(fd);
}

TEST_F(InstanceGuardTest, FilesArePrivateWhateverTheUmask) {
  // A umask of 0 removes no rights, so the modes below have to come from the code itself. The
  // umask belongs to the whole process and is put back at the end.
  const mode_t old = ::umask(0);
  const std::string folder = (m_dir.Path() / "made").string();
  EXPECT_EQ(platform::MakePrivateFolder(folder), "");
  EXPECT_EQ(Mode(folder), 0700u);
  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  EXPECT_EQ(Mode(guard.LockPath()), 0600u);
  EXPECT_EQ(Mode(guard.SocketPath()), 0600u);
  guard.Release();
  // Even a umask that takes the owner's rights leaves them the folder and socket.
  ::umask(0777);
  const std::string other = (m_dir.Path() / "made2").string();
  EXPECT_EQ(platform::MakePrivateFolder(other), "");
  EXPECT_EQ(Mode(other), 0700u);
  // The old guard was released above, so the assignment has no lock left to give up.
  guard = InstanceGuard::Create(kGuardName, Store("b.db"));
  EXPECT_TRUE(guard.Listen()) << guard.Error();
  EXPECT_EQ(Mode(guard.LockPath()), 0600u);
  EXPECT_EQ(Mode(guard.SocketPath()), 0600u);
  ::umask(old);
}

TEST(InstanceGuardFolder, OnlyAFolderPrivateToThisUserIsAccepted) {
  testsupport::TempDir dir;
  const auto at = [&](const std::string& name) { return (dir.Path() / name).string(); };
  fs::create_directory(at("private"));
  // Set explicitly, because the mode of a new folder depends on the umask.
  fs::permissions(at("private"), fs::perms(0700));
  fs::create_directory(at("open"));
  fs::permissions(at("open"), fs::perms(0755));
  fs::create_directory(at("group"));
  fs::permissions(at("group"), fs::perms(0770));
  fs::create_directory_symlink(at("private"), at("link"));
  testsupport::WriteBytes(at("file"), "");
  fs::permissions(at("file"), fs::perms(0600));
  fs::create_directory(at("foreign"));
  fs::permissions(at("foreign"), fs::perms(0700));
  // Giving a folder to another user takes root, so the foreign case is checked just then.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(at("foreign").c_str(), 65534, 65534), 0);
  }

  struct Case {
    std::string name;
    bool accepted;
  };
  // A folder that does not exist is made, but its parent is not: missing/new is refused.
  const Case cases[] = {
      {"private", true}, {"new", true},   {"open", false},        {"group", false},
      {"link", false},   {"file", false}, {"missing/new", false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const unsigned before = Mode(at(item.name));
    const std::string problem = platform::MakePrivateFolder(at(item.name));
    EXPECT_EQ(problem.empty(), item.accepted) << problem;
    // A path that did not exist has no mode to compare. A refused folder must not be tightened to
    // fit, since others may rely on its rights.
    if (!item.accepted && before != ~0u) {
      EXPECT_EQ(Mode(at(item.name)), before);  // left as it was
    }
  }
  if (root) {
    // Its mode is 0700 like the accepted one, so the owner is the sole reason to refuse it.
    EXPECT_NE(platform::MakePrivateFolder(at("foreign")), "");
  }
  EXPECT_NE(platform::MakePrivateFolder(""), "");
}

TEST(InstanceGuardFolder, RuntimeFolderIsUsedOnlyWhenPrivate) {
  testsupport::TempDir dir;
  // Sends the fallback into the temporary folder, away from the user's real cache.
  EnvironmentOverride cache("XDG_CACHE_HOME", dir.File("cache").c_str());
  const std::string fallback = dir.File("cache").string() + "/tanzaku";
  fs::create_directory(dir.Path() / "open");
  fs::permissions(dir.Path() / "open", fs::perms(0755));
  testsupport::WriteBytes(dir.File("file"), "");
  const std::string base = dir.Path().string();

  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  // The runtime folder itself is used when it is absolute, exists and is private, with slashes at
  // the end removed. In the other cases the guard falls back to the cache.
  const Case cases[] = {
      {base, base},
      {base + "//", base},
      {std::nullopt, fallback},
      {"", fallback},
      {"relative/run", fallback},
      {base + "/open", fallback},
      {base + "/file", fallback},
      {base + "/missing", fallback},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.value.value_or("(unset)"));
    RuntimeFolderOverride override(item.value ? item.value->c_str() : nullptr);
    EXPECT_EQ(platform::InstanceFolder(), item.expected);
  }
}

TEST(InstanceGuardFolder, WithoutARuntimeFolderTheGuardLivesInTheUsersOwnCache) {
  testsupport::TempDir dir;
  const std::string base = dir.Path().string();
  const std::string shared = "/tmp/tanzaku-" + std::to_string(::geteuid());
  fs::create_directory(dir.File("home"));
  fs::create_directory(dir.File("home2"));
  fs::create_directories(dir.File("open/tanzaku"));
  fs::permissions(dir.File("open/tanzaku"), fs::perms(0755));
  testsupport::WriteBytes(dir.File("file"), "");
  // 120 characters in one name make the path longer than a socket address can hold.
  const std::string deep = base + "/" + std::string(120, 'd');
  struct Case {
    const char* label;
    std::optional<std::string> cache;
    std::optional<std::string> home;
    std::string expectedFolder;
  };
  // The cache variable comes first, then .cache under the home folder, and last a folder in /tmp
  // named after the user. A relative cache path is passed over as if it were unset.
  const Case cases[] = {
      {"new cache folder", base + "/new-cache", "/nowhere", base + "/new-cache/tanzaku"},
      {"home's cache", std::nullopt, base + "/home", base + "/home/.cache/tanzaku"},
      {"relative cache", "relative", base + "/home2", base + "/home2/.cache/tanzaku"},
      {"cache folder open to others", base + "/open", std::nullopt, shared},
      {"cache is a file", base + "/file", std::nullopt, shared},
      {"too long for a socket", deep, std::nullopt, shared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RuntimeFolderOverride runtime(nullptr);
    EnvironmentOverride cache("XDG_CACHE_HOME", c.cache ? c.cache->c_str() : nullptr);
    EnvironmentOverride home("HOME", c.home ? c.home->c_str() : nullptr);
    // Three cases end up in the same shared folder; a store for each keeps their locks apart.
    const std::string store = base + "/" + c.label + ".db";
    InstanceGuard guard = InstanceGuard::Create(kGuardName, store);
    EXPECT_TRUE(guard.IsHeld()) << guard.Error();
    EXPECT_EQ(fs::path(guard.LockPath()).parent_path().string(), c.expectedFolder);
    // Whichever folder was chosen, it must be private, even where the guard had to make it and its
    // parent.
    EXPECT_EQ(Mode(c.expectedFolder), 0700u);
    EXPECT_TRUE(guard.Listen()) << guard.Error();
    guard.Release();
  }
  EXPECT_EQ(Mode(dir.File("open/tanzaku")), 0755u);  // refused and left as it was
  // The length is judged before anything is made, so no folder is left behind.
  EXPECT_FALSE(fs::exists(deep));
}

TEST_F(InstanceGuardTest, GuardThatCannotBeMadeIsNeitherHeldNorAnotherCopy) {
  fs::create_directory(LockPathOf("folder.db"));
  // Opening a fifo can wait for the other end, so a guard that opened it carelessly would hang
  // here.
  ASSERT_EQ(::mkfifo(LockPathOf("fifo.db").c_str(), 0600), 0);
  fs::create_symlink(m_dir.File("elsewhere"), LockPathOf("link.db"));

  for (const char* store : {"folder.db", "fifo.db", "link.db"}) {
    SCOPED_TRACE(store);
    InstanceGuard guard = InstanceGuard::Create(kGuardName, Store(store));
    EXPECT_FALSE(guard.IsHeld());
    EXPECT_FALSE(guard.AlreadyExisted());
    EXPECT_NE(guard.Error(), "");
    EXPECT_FALSE(guard.Listen());
    EXPECT_EQ(guard.TakeActivationRequests(), 0);
  }
  // The link's target was not created, so taking the guard did not write through the link.
  EXPECT_FALSE(fs::exists(m_dir.File("elsewhere")));
  EXPECT_FALSE(InstanceGuard().IsHeld());
}

TEST(InstanceGuardLongFolder, SocketPathTooLongLeavesTheGuardHeld) {
  testsupport::TempDir dir;
  const fs::path deep = dir.Path() / std::string(120, 'd');
  fs::create_directory(deep);
  fs::permissions(deep, fs::perms(0700));
  RuntimeFolderOverride override(deep.c_str());
  InstanceGuard guard = InstanceGuard::Create(kGuardName, (dir.Path() / "a.db").string());
  ASSERT_TRUE(guard.IsHeld()) << guard.Error();
  // The socket path is too long for an address, but a lock file has no such limit, so the guard is
  // held and just listening fails.
  EXPECT_FALSE(guard.Listen());
  EXPECT_NE(guard.Error(), "");
  EXPECT_TRUE(guard.IsHeld());
  EXPECT_EQ(GuardProcess((dir.Path() / "a.db").string()).Result(), GuardProcess::kAlreadyExisted);
}

TEST_F(InstanceGuardTest, OnlyTheHolderInItsOwnProcessFreesTheGuard) {
  InstanceGuard guard = InstanceGuard::Create(kGuardName, Store("a.db"));
  ASSERT_TRUE(guard.Listen()) << guard.Error();
  // A forked child (an editor launch whose exec failed, say) ends and runs the destructors.
  EXPECT_EQ(InChild([&] {
              // The child has a copy of the guard and of its open lock file. Releasing it there
              // must neither unlock the store nor remove the socket, which the parent still uses.
              guard.Release();
              return 0;
            }),
            0);
  EXPECT_EQ(GuardProcess(Store("a.db")).Result(), GuardProcess::kAlreadyExisted);
  EXPECT_TRUE(platform::RequestActivation(guard.SocketPath()));
  EXPECT_EQ(guard.TakeActivationRequests(), 1);

  InstanceGuard moved = std::move(guard);
  // After the move this guard owns nothing, so neither releasing it nor assigning over it may
  // disturb the lock and socket that moved now has.
  guard.Release();
  guard = InstanceGuard();
  EXPECT_EQ(GuardProcess(Store("a.db")).Result(), GuardProcess::kAlreadyExisted);
  EXPECT_TRUE(platform::RequestActivation(moved.SocketPath()));
  EXPECT_EQ(moved.TakeActivationRequests(), 1);

  // Copied beforehand, so the check below does not depend on what Release does to the guard's
  // paths.
  const std::string socketPath = moved.SocketPath();
  moved.Release();
  EXPECT_FALSE(fs::exists(socketPath));
  EXPECT_EQ(GuardProcess(Store("a.db")).Result(), GuardProcess::kHeld);
}

}  // namespace
