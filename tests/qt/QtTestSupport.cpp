/*
 * Keeps one QApplication for a gtest run and helps tests inspect widgets and get past blocking
 * modal windows. Application() creates the object on first call, and the global test environment
 * destroys it after the last test. The modal helpers use repeating timers, which still tick inside
 * the event loop of an open dialog while the test's own code is blocked in it.
 */
#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

namespace qttest {
namespace {

// QApplication keeps references to argc and argv, so they must outlive it and cannot be locals of
// Application().
int g_argc = 1;
char g_name[] = "qt_tests";
char* g_argv[] = {g_name, nullptr};
std::unique_ptr<QApplication> g_application;

// The application lives from before the first test to after the last, and goes before the
// program's static objects do.
class ApplicationEnvironment : public testing::Environment {
 public:
  // The tests' single-instance guards live in a private folder of their own, never in the
  // user's folders.
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char folder[] = "/tmp/tanzaku-qt-tests-XXXXXX";
    if (!::mkdtemp(folder)) return;
    m_strFolder = folder;
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
  }
  void TearDown() override {
    g_application.reset();
    std::error_code ec;
    if (!m_strFolder.empty()) std::filesystem::remove_all(m_strFolder, ec);
  }

 private:
  std::string m_strFolder;
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // gtest owns it

}  // namespace

QApplication& Application() {
  if (!g_application) {
    // Qt picks its platform plugin during construction, so the variable must be set before the
    // next statement.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_application = std::make_unique<QApplication>(g_argc, g_argv);
  }
  return *g_application;
}

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string Difference(const QImage& image, const platform::FrameImage& framebuffer) {
  std::ostringstream out;
  if (image.width() != framebuffer.Width() || image.height() != framebuffer.Height()) {
    out << "image " << image.width() << "x" << image.height() << ", framebuffer "
        << framebuffer.Width() << "x" << framebuffer.Height();
    return out.str();
  }
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The top byte is masked off: 0xFF102030 and 0x00102030 count as equal.
      const std::uint32_t shown = row[x] & 0xFFFFFFu;
      const std::uint32_t expected = framebuffer.Row(y)[x] & 0xFFFFFFu;
      if (shown != expected) {
        out << "at (" << x << ", " << y << ") shown " << std::hex << shown << ", framebuffer "
            << expected;
        return out.str();
      }
    }
  }
  return {};
}

ModalAnswer::ModalAnswer(std::function<void(QWidget&)> answer) {
  m_timer.setInterval(5);
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Stopped before the answer runs, since an answer that spins the event loop would otherwise be
    // called again by the next tick.
    m_timer.stop();
    m_bAnswered = true;
    answer(*modal);
  });
  m_timer.start();
}

ModalAnswer::~ModalAnswer() { m_timer.stop(); }

ModalWatchdog::ModalWatchdog(int ms, std::function<void()> last) {
  m_timer.setInterval(ms);
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, last = std::move(last)] {
    m_bFired = true;
    // Later ticks come faster to unwind nested dialogs: with ms = 5000, they end at about 5000,
    // 5020 and 5040. The timer keeps running, so `last` may be called repeatedly.
    m_timer.setInterval(20);
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      modal->done(QDialog::Rejected);
    else
      last();
  });
  m_timer.start();
}

ModalWatchdog::~ModalWatchdog() { m_timer.stop(); }

void Pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  // The body runs before the test, so Pump(0) still makes one pass over the pending events.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (ms > 0) QThread::msleep(1);
  } while (clock.elapsed() < ms);
}

}  // namespace qttest
