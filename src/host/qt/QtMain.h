#pragma once
// The Qt host's entry for main(), free of Qt headers.
#include <functional>

#include "host/qt/QtHostOptions.h"

namespace qthost {

// Whether a window system can be reached: a display is named (DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM) and Qt can connect to it. Qt ends a process it cannot connect for, so the
// try runs in a child process.
bool DisplayAvailable();

// Makes the Qt application and the host, installs the host, runs `run` (which runs the
// application object) and returns its result.
int Run(const char* argv0, const QtHostOptions& options, const std::function<int()>& run);

}  // namespace qthost
