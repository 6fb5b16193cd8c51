#include "host/qt/QtMain.h"

#include <sys/stat.h>
#include <QApplication>
#include <QGuiApplication>
#include <QLocale>

#include <cstdlib>
#include <string>

#include "host/qt/QtHost.h"
#include "host/qt/QtTranslations.h"
#include "platform/Host.h"

namespace qthost {
namespace {

// With no session bus, Qt's first look for one makes libdbus start dbus-launch, which takes
// time and gives a bus with none of the desktop's services on it: the look finds none at once.
// libdbus's own first place, the bus socket in the runtime folder, counts as a bus.
void SkipBusAutolaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  if (runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
      S_ISSOCK(bus.st_mode))
    return;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace

int Run(const char* argv0, const QtHostOptions& options, const std::function<int()>& run) {
  // Qt's own options are not the reader's: it gets the program name only.
  static std::string name = argv0 && *argv0 ? argv0 : "tanzaku";
  static int argc = 1;
  static char* argv[] = {name.data(), nullptr};
  SkipBusAutolaunch();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tanzaku"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tanzaku"));
  // Goes before the application does: removing a translator from a finished application warns.
  QtTranslations translations;
  translations.Install(QLocale());

  QtHost host(options);
  platform::SetHost(&host);
  const int result = run();
  platform::SetHost(nullptr);
  return result;
}

}  // namespace qthost
