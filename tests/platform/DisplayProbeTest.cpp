// The display check is one connection attempt to the socket the environment names.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "platform/DisplayProbe.h"

namespace {

using platform::DisplayEnvironment;
using platform::DisplayReachable;
using platform::PlatformToStart;

// A listening stream socket at `path`, as a display server keeps one; -1 when it cannot be made.
int Listening(const std::string& path) {
  // Nothing in the test accepts a connection. A client's connect still succeeds, because the
  // kernel completes it as soon as it is queued in the listen backlog.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the copy stops one byte short of the field, so the path stays
  // terminated at any length.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A TCP listener on the loopback at some free port; the port, or 0.
int ListeningTcp(int* fd) {
  *fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The port is left at zero, which asks the kernel for a free one; getsockname below reads back
  // which port it chose.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(*fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(*fd, 4) != 0 ||
      ::getsockname(*fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  return ntohs(address.sin_port);
}

// A runtime folder with an X server listening as display :7 and a compositor as wayland-1.
class DisplayProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(xServer, 0);
    ASSERT_GE(compositor, 0);
  }
  void TearDown() override {
    ::close(xServer);
    ::close(compositor);
  }

  testsupport::TempDir dir;
  const std::string x11 = dir.File("x11").string();
  // The folder is made before the server's socket goes into it.
  const int xServer = (std::filesystem::create_directory(x11), Listening(x11 + "/X7"));
  const int compositor = Listening(dir.File("wayland-1").string());
  const std::string runtime = dir.Path().string();
};

TEST_F(DisplayProbeTest, OnlyAServerThatAnswersCounts) {
  // A socket nobody listens on any more, as a crashed server leaves.
  ::close(Listening(x11 + "/X8"));
  int tcp = -1;
  const int port = ListeningTcp(&tcp);
  ASSERT_GT(port, 6000);

  struct Case {
    const char* what;
    DisplayEnvironment environment;
    bool reachable;
  } cases[] = {
      {"nothing named", {"", "", runtime, "", x11}, false},
      {"local X", {":7", "", runtime, "", x11}, true},
      {"local X with a screen", {"unix:7.0", "", runtime, "", x11}, true},
      {"X server gone", {":8", "", runtime, "", x11}, false},
      {"no such X server", {":9", "", runtime, "", x11}, false},
      {"bad display names", {"7", "", runtime, "", x11}, false},
      {"trailing junk", {":7x", "", runtime, "", x11}, false},
      {"remote X over TCP",
       {"127.0.0.1:" + std::to_string(port - 6000), "", runtime, "", x11},
       true},
      {"wayland by name", {"", "wayland-1", runtime, "", x11}, true},
      {"wayland by path", {"", dir.File("wayland-1").string(), "", "", x11}, true},
      {"wayland without runtime folder", {"", "wayland-1", "", "", x11}, false},
      {"wayland missing, X there", {":7", "wayland-9", runtime, "", x11}, true},
      {"xcb asked, only wayland", {"", "wayland-1", runtime, "xcb", x11}, false},
      {"wayland asked, only X", {":7", "", runtime, "wayland", x11}, false},
      {"a list tries each", {":7", "", runtime, "wayland;xcb", x11}, true},
      {"platform options", {":7", "", runtime, "xcb:nomitshm", x11}, true},
      {"offscreen needs no server", {"", "", "", "offscreen", x11}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DisplayReachable(c.environment), c.reachable);
  }
  ::close(tcp);
}

// The window program is told the one server there is, and nothing when the choice is not clear.
TEST_F(DisplayProbeTest, TheToolkitIsToldTheOnlyServerThatAnswers) {
  struct Case {
    const char* what;
    DisplayEnvironment environment;
    const char* platform;
  } cases[] = {
      {"only X", {":7", "", runtime, "", x11}, "xcb"},
      {"only X, the compositor named gone", {":7", "wayland-9", runtime, "", x11}, "xcb"},
      {"only wayland", {"", "wayland-1", runtime, "", x11}, "wayland"},
      {"only wayland, the X server named gone", {":9", "wayland-1", runtime, "", x11}, "wayland"},
      {"both", {":7", "wayland-1", runtime, "", x11}, ""},
      {"neither", {":9", "wayland-9", runtime, "", x11}, ""},
      {"a platform named", {":7", "", runtime, "offscreen", x11}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlatformToStart(c.environment), c.platform);
  }
}

}  // namespace
