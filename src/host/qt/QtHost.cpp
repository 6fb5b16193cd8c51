#include "host/qt/QtHost.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "host/qt/FileOpenDialog.h"
#include "host/qt/MainWindow.h"
#include "host/qt/PageWidget.h"
#include "host/qt/QtDialog.h"
#include "host/qt/QtText.h"
#include "platform/FrameWnd.h"
#include "platform/WinApp.h"

// The icons live in a static library; naming the resource keeps it linked in.
static void InitHostResources() { Q_INIT_RESOURCE(icons); }

namespace qthost {
namespace {

// Lines of "key<TAB>meaning" (the list of keys) as a table of two columns: a label puts plain
// text's tabs at fixed stops, which a long key overruns. The lines do not wrap: the box grows
// to hold them. A line without a tab spans both columns.
QString TabbedLinesAsTable(const QString& text) {
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  for (const QString& line : text.split(u'\n')) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0) {
      html += QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>").arg(line.toHtmlEscaped());
      continue;
    }
    html += QStringLiteral("<tr><td style=\"padding-right: 12px; white-space: nowrap\">%1</td>"
                           "<td style=\"white-space: nowrap\">%2</td></tr>")
                .arg(line.left(tab).toHtmlEscaped(), line.mid(tab + 1).toHtmlEscaped());
  }
  return html + QStringLiteral("</table>");
}

}  // namespace

QtHost::QtHost(QtHostOptions options) : m_options(options) {
  InitHostResources();
  // The framework ends the run (the frame's destruction posts the quit), not Qt's last window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  m_options.viewWidth = std::max(1, m_options.viewWidth);
  m_options.viewHeight = std::max(1, m_options.viewHeight);
}

QtHost::~QtHost() {
  m_timers.clear();
  m_activation.reset();
  m_window.reset();
}

CFrameWnd* QtHost::Frame() const {
  if (!m_pFrame) return nullptr;
  // With an application object the frame is shown only while it is the main window: once the
  // framework has let it go, no event reaches it.
  if (const CWinApp* app = AfxGetApp(); app && app->m_pMainWnd != m_pFrame) return nullptr;
  return m_pFrame;
}

CView* QtHost::View() const {
  CFrameWnd* frame = Frame();
  return frame ? frame->GetActiveView() : nullptr;
}

QtHost::EventScope::EventScope(QtHost& host, Qt::KeyboardModifiers modifiers)
    : m_host(host), m_saved(host.m_eventModifiers) {
  host.m_eventModifiers = modifiers;
}

QtHost::EventScope::~EventScope() {
  m_host.m_eventModifiers = m_saved;
  m_host.Idle();
}

QtHost::ModalScope::ModalScope(QtHost& host) : m_pFrame(host.Frame()), m_bWasEnabled(false) {
  // A modal loop first dispatches what is waiting: the paint a command posts before its dialog.
  host.Idle();
  if (!m_pFrame) return;
  m_bWasEnabled = m_pFrame->IsWindowEnabled();
  m_pFrame->EnableWindow(FALSE);
}

QtHost::ModalScope::~ModalScope() {
  if (m_pFrame && m_bWasEnabled) m_pFrame->EnableWindow(TRUE);
}

void QtHost::Idle() { CFrameWnd::Idle(Frame()); }

int QtHost::MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if ((type & 0xF0) == platform::MB_ICONWARNING) icon = QMessageBox::Warning;
  if ((type & 0xF0) == platform::MB_ICONINFORMATION) icon = QMessageBox::Information;
  // Over the dialog that is open (a validation message), else over the main window.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = m_window.get();
  QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("messageBox"));
  if (text.find(u'\t') != std::u16string_view::npos) {
    box.setTextFormat(Qt::RichText);
    box.setText(TabbedLinesAsTable(ToQString(text)));
  }
  ModalScope modal(*this);
  RunModal(box);
  return platform::IDOK;
}

void QtHost::SetCommandBarText(std::u16string_view text) {
  m_barText = text;
  if (m_window) m_window->SetPositionText(ToQString(m_barText));
}

void QtHost::SetWindowTitle(std::u16string_view title) {
  m_title = title;
  if (m_window) m_window->setWindowTitle(ToQString(m_title));
}

bool QtHost::IsDarkPalette() const {
  // Dark when the window is darker than its text, whatever the style calls its scheme.
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}

int QtHost::ScreenWidth() const {
  if (m_options.screenWidth > 0) return m_options.screenWidth;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 480;
  return int(std::lround(screen->geometry().width() * screen->devicePixelRatio()));
}

double QtHost::DevicePixelRatio() const {
  // The page's own ratio: it changes when the window moves to another screen.
  if (m_window && m_window->Page()) return m_window->Page()->devicePixelRatioF();
  return qApp ? qApp->devicePixelRatio() : 1.0;
}

bool QtHost::IsShiftDown() const {
  const Qt::KeyboardModifiers mods =
      m_eventModifiers ? *m_eventModifiers : QGuiApplication::keyboardModifiers();
  return mods.testFlag(Qt::ShiftModifier);
}

void QtHost::SetTimer(CWnd* wnd, UINT id, UINT elapseMs) {
  if (!wnd) return;
  std::unique_ptr<QTimer>& timer = m_timers[{wnd, id}];
  if (!timer) {
    // Kept once made: a timer killed from its own tick must not be deleted under it.
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, wnd, id] {
      if (!wnd->IsCreated()) return;
      EventScope scope(*this, QGuiApplication::keyboardModifiers());
      wnd->OnTimer(id);
    });
  }
  timer->start(int(std::clamp<UINT>(elapseMs, 1, 0x7FFFFFFF)));
}

void QtHost::KillTimer(CWnd* wnd, UINT id) {
  if (auto it = m_timers.find({wnd, id}); it != m_timers.end()) it->second->stop();
}

void QtHost::ForgetWindow(CWnd* wnd) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->first.first != wnd) {
      ++it;
      continue;
    }
    // The window may go from inside its own tick: the timer is deleted once that returns.
    QTimer* timer = it->second.release();
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
    it = m_timers.erase(it);
  }
}

int QtHost::DoModal(CDialog& dialog) { return QtDialog::Run(*this, dialog); }

std::optional<std::u16string> QtHost::GetOpenFileName(const platform::FileOpenRequest& request) {
  FileOpenDialog dialog(request, m_window.get());
  ModalScope modal(*this);
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.ChosenFile();
}

void QtHost::ShowMainWindow(CWnd& frame) {
  auto* f = dynamic_cast<CFrameWnd*>(&frame);
  if (!f) return;
  m_pFrame = f;
  m_window = std::make_unique<MainWindow>(*this, *f);
  m_window->setWindowTitle(m_title.empty()
                               ? ToQString(AfxGetApp() ? AfxGetApp()->AppName() : u"Tanzaku")
                               : ToQString(m_title));
  m_window->SetPositionText(ToQString(m_barText));
  m_window->ShowFirst(QSize(m_options.viewWidth, m_options.viewHeight));
}

void QtHost::FramebufferChanged(CWnd& wnd) {
  if (m_window && &wnd == View()) m_window->Page()->ShowFramebuffer();
}

void QtHost::WatchActivation(int fd, std::function<void()> onReadable) {
  m_activation.reset();
  if (fd < 0 || !onReadable) return;
  m_activation = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(m_activation.get(), &QSocketNotifier::activated, m_activation.get(),
                   [this, onReadable = std::move(onReadable)] {
                     EventScope scope(*this, QGuiApplication::keyboardModifiers());
                     onReadable();
                   });
}

void QtHost::WatchCloseSignals(int fd, std::function<void()> onSignal) {
  m_closeSignals.reset();
  if (fd < 0 || !onSignal) return;
  m_closeSignals = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(m_closeSignals.get(), &QSocketNotifier::activated, m_closeSignals.get(),
                   [this, onSignal = std::move(onSignal)] {
                     m_bCloseSignalled = true;
                     if (!m_modalRuns.empty()) {
                       // The signal waits in the pipe until the last modal window has gone;
                       // then the reader closes as it would without one.
                       m_closeSignals->setEnabled(false);
                       CancelInnermostModalSoon();
                       return;
                     }
                     EventScope scope(*this, Qt::NoModifier);
                     onSignal();
                   });
}

int QtHost::RunModal(QDialog& window) {
  if (m_bCloseSignalled) {
    window.reject();
    return QDialog::Rejected;
  }
  m_modalRuns.emplace_back(&window);
  const int result = window.exec();
  m_modalRuns.pop_back();
  if (m_bCloseSignalled) {
    if (!m_modalRuns.empty())
      CancelInnermostModalSoon();
    else if (m_closeSignals)
      m_closeSignals->setEnabled(true);
  }
  return result;
}

void QtHost::CancelInnermostModalSoon() {
  QDialog* window = m_modalRuns.empty() ? nullptr : m_modalRuns.back().data();
  if (!window) return;
  QTimer::singleShot(0, window, [window] {
    window->reject();  // a framework dialog's own Cancel
    // One that keeps itself open still ends: its run counts as cancelled.
    if (window->isVisible()) window->done(QDialog::Rejected);
  });
}

void QtHost::WatchSessionSave(std::function<void()> save) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || !save) return;
  QObject::connect(app, &QGuiApplication::commitDataRequest, app, [this, save](QSessionManager&) {
    EventScope scope(*this, Qt::NoModifier);
    save();
  });
}

void QtHost::ActivateMainWindow(bool normalOnly) {
  if (!m_window) return;
  if (normalOnly) {
    m_window->showNormal();
    return;
  }
  if (m_window->isMinimized()) m_window->showNormal();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void QtHost::ToggleFullScreen() {
  if (!m_window) return;
  if (m_window->isFullScreen())
    m_window->showNormal();
  else
    m_window->showFullScreen();
}

void QtHost::RunCommand(UINT nID) {
  CFrameWnd* frame = Frame();
  if (!frame || !frame->IsCreated()) return;
  EventScope scope(*this, QGuiApplication::keyboardModifiers());
  frame->OnCommand(nID);
}

void QtHost::OpenDroppedFile(const std::u16string& path) {
  CWinApp* app = AfxGetApp();
  if (!app || !Frame()) return;
  EventScope scope(*this, QGuiApplication::keyboardModifiers());
  app->OpenDocumentFile(path);
}

int QtHost::RunMessageLoop() {
  Idle();
  if (!m_bQuitPosted) {
    m_bInLoop = true;
    QApplication::exec();
    m_bInLoop = false;
  }
  EndWindow();
  return m_nQuitCode;
}

void QtHost::PostQuit(int exitCode) {
  if (m_bQuitPosted) return;
  m_bQuitPosted = true;
  m_nQuitCode = exitCode;
  // Every way of ending the run comes here while the window still shows as it was left.
  if (m_window) m_window->StoreGeometry();
  // Only a running loop is told: Qt's exit outside one would make every later modal run (a
  // message box at the end, say) return at once.
  if (m_bInLoop) QCoreApplication::exit(exitCode);
}

// After the message loop no event may reach the framework's windows again.
void QtHost::EndWindow() {
  for (auto& [key, timer] : m_timers) timer->stop();
  m_activation.reset();
  m_window.reset();
  m_pFrame = nullptr;
}

}  // namespace qthost
