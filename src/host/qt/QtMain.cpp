#include "host/qt/QtMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>

#include <string>

#include "host/qt/QtHost.h"
#include "host/qt/QtTranslations.h"
#include "platform/Host.h"

namespace qthost {

int Run(const char* argv0, const QtHostOptions& options, const std::function<int()>& run) {
  // Qt's own options are not the reader's: it gets the program name only.
  static std::string name = argv0 && *argv0 ? argv0 : "tanzaku";
  static int argc = 1;
  static char* argv[] = {name.data(), nullptr};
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
