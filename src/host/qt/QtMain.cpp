#include "host/qt/QtMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/qt/QtHost.h"
#include "host/qt/QtTranslations.h"
#include "platform/Host.h"

namespace qthost {
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool DisplayAvailable() {
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY") && !Named("QT_QPA_PLATFORM")) return false;
  const pid_t child = ::fork();
  if (child < 0) return true;  // no way to try first: let Qt try itself
  if (child == 0) {
    // Qt's complaint about a display it cannot reach is replaced by ours; no core file either.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::dup2(null, STDOUT_FILENO);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    int argc = 1;
    char name[] = "tanzaku";
    char* argv[] = {name, nullptr};
    { QGuiApplication probe(argc, argv); }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Run(const char* argv0, const QtHostOptions& options, const std::function<int()>& run) {
  // Qt's own options are not the reader's: it gets the program name only.
  static std::string name = argv0 && *argv0 ? argv0 : "tanzaku";
  static int argc = 1;
  static char* argv[] = {name.data(), nullptr};
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tanzaku"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tanzaku"));
  static QtTranslations translations;
  translations.Install(QLocale());

  QtHost host(options);
  platform::SetHost(&host);
  const int result = run();
  platform::SetHost(nullptr);
  return result;
}

}  // namespace qthost
