#pragma once
// The Qt host's entry for main(), free of Qt headers.
#include <functional>

#include "host/qt/QtHostOptions.h"

namespace qthost {

// Makes the Qt application and the host, installs the host, runs `run` (which runs the
// application object) and returns its result.
int Run(const char* argv0, const QtHostOptions& options, const std::function<int()>& run);

}  // namespace qthost
