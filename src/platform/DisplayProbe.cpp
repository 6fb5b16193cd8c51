/*
 * Decides whether a display server can be reached by opening a stream socket to it and closing it
 * at once, sending nothing. The environment is first copied into a DisplayEnvironment, and the
 * probes work from that copy alone. One probe handles Wayland and one X11; both build a socket
 * address and end in the same connect helper. DisplayReachable and PlatformToStart each run the
 * probes afresh, as no result is kept.
 */
#include "platform/DisplayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform {
namespace {

constexpr int kRemoteTimeoutMs = 1000;
constexpr int kX11TcpPortBase = 6000;

// An unset variable and an empty one both come back as an empty string.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Connects a stream socket at `address`, waiting at most `timeoutMs` for the answer.
bool ConnectOnce(int family, const sockaddr* address, socklen_t size, int timeoutMs) {
  // Non-blocking, so that connect returns at once and poll sets the limit on the wait.
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool connected = ::connect(fd, address, size) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd item{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // A failed connection also makes the socket ready, so SO_ERROR tells whether it succeeded.
    connected = ::poll(&item, 1, timeoutMs) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  ::close(fd);
  return connected;
}

// `abstractName` puts the path in the abstract namespace, where X servers on Linux also listen.
bool ConnectUnix(const std::string& path, bool abstractName = false) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstractName ? 1 : 0;
  // The extra byte is the leading zero of an abstract name or the terminator of a path.
  if (path.empty() || path.size() + offset >= sizeof address.sun_path ||
      path.find('\0') != std::string::npos)
    return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name is matched by its exact length, so no terminator is counted.
  // "/tmp/.X11-unix/X0" has 17 characters and gives 18 name bytes either way: 1 + 17 abstract, 17
  // + 1 as a path.
  const auto size =
      socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstractName ? 0 : 1));
  return ConnectOnce(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), size, 0);
}

bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* a = found; a && !connected; a = a->ai_next)
    connected = ConnectOnce(a->ai_family, a->ai_addr, a->ai_addrlen, kRemoteTimeoutMs);
  ::freeaddrinfo(found);
  return connected;
}

bool WaylandReachable(const DisplayEnvironment& e) {
  if (e.waylandDisplay.empty()) return false;
  if (e.waylandDisplay.front() == '/') return ConnectUnix(e.waylandDisplay);
  if (e.runtimeDir.empty()) return false;
  return ConnectUnix(e.runtimeDir + "/" + e.waylandDisplay);
}

bool X11Reachable(const DisplayEnvironment& e) {
  // [host]:display[.screen]; "unix" or no host is the local socket.
  const std::size_t colon = e.display.rfind(':');
  // The last colon splits the text: "host:2.0" gives host "host" and rest "2.0", where strtol
  // stops at the dot, so display 2 means port 6002.
  if (colon == std::string::npos || colon + 1 >= e.display.size()) return false;
  const std::string host = e.display.substr(0, colon);
  const std::string rest = e.display.substr(colon + 1);
  char* end = nullptr;
  const long number = std::strtol(rest.c_str(), &end, 10);
  // The upper bound, 59535, keeps the port within 65535.
  if (end == rest.c_str() || (*end != '\0' && *end != '.') || number < 0 ||
      number > 65535 - kX11TcpPortBase)
    return false;
  if (host.empty() || host == "unix") {
    const std::string path = e.x11SocketDir + "/X" + std::to_string(number);
    return ConnectUnix(path) || ConnectUnix(path, /*abstractName=*/true);
  }
  return ConnectTcp(host, kX11TcpPortBase + int(number));
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
  DisplayEnvironment e;
  e.display = Env("DISPLAY");
  e.waylandDisplay = Env("WAYLAND_DISPLAY");
  e.runtimeDir = Env("XDG_RUNTIME_DIR");
  e.qpaPlatform = Env("QT_QPA_PLATFORM");
  return e;
}

bool DisplayReachable(const DisplayEnvironment& e) {
  // "wayland;xcb" is a list of platforms to try in order; options follow a colon.
  std::string_view platforms = e.qpaPlatform;
  if (platforms.empty()) return WaylandReachable(e) || X11Reachable(e);
  // The first usable entry decides; empty entries are skipped, and any name starting with
  // "wayland" counts as Wayland.
  while (!platforms.empty()) {
    const std::size_t semicolon = platforms.find(';');
    std::string_view name = platforms.substr(0, semicolon);
    name = name.substr(0, name.find(':'));
    if (name == "xcb") {
      if (X11Reachable(e)) return true;
    } else if (name.substr(0, 7) == "wayland") {
      if (WaylandReachable(e)) return true;
    } else if (!name.empty()) {
      return true;  // offscreen, minimal, vnc, eglfs, ...: no server to reach first
    }
    platforms =
        semicolon == std::string_view::npos ? std::string_view() : platforms.substr(semicolon + 1);
  }
  return false;
}

std::string PlatformToStart(const DisplayEnvironment& e) {
  if (!e.qpaPlatform.empty()) return {};
  const bool wayland = WaylandReachable(e);
  const bool x11 = X11Reachable(e);
  // Equal answers mean both or neither, which leaves nothing to prefer.
  if (wayland == x11) return {};
  return wayland ? "wayland" : "xcb";
}

}  // namespace platform
