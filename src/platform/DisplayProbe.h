#pragma once
// Whether a window system can be reached, found by one connection attempt to the socket the
// environment names: far cheaper than starting a toolkit to see whether it can connect.
#include <string>

namespace platform {

struct DisplayEnvironment {
  std::string display;         // $DISPLAY: ":0", "unix:1.0", "host:2"
  std::string waylandDisplay;  // $WAYLAND_DISPLAY: a name in the runtime folder, or a path
  std::string runtimeDir;      // $XDG_RUNTIME_DIR
  std::string qpaPlatform;     // $QT_QPA_PLATFORM: "xcb", "wayland", "offscreen", ...
  std::string x11SocketDir = "/tmp/.X11-unix";

  static DisplayEnvironment FromProcess();
};

// True when the platform asked for needs no display server (offscreen, minimal, vnc, ...), or
// when the X server or Wayland compositor named can be connected to. A remote X display is tried
// over TCP for at most a second.
bool DisplayReachable(const DisplayEnvironment& environment);

// The platform for the toolkit when the environment names none: "xcb" or "wayland" when only
// that server can be reached, so that the toolkit goes straight to it; empty when a platform is
// named, or when both or neither can be reached (the toolkit's own choice then).
std::string PlatformToStart(const DisplayEnvironment& environment);

}  // namespace platform
