#pragma once
// The Qt 6 Widgets host: a real main window showing the frame's command bar and the view's
// framebuffer, Qt message boxes and file dialog, real timers, and Qt's event loop as the
// message loop. It carries events to the framework's windows and nothing of the reader.
#include <Qt>

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/qt/QtHostOptions.h"
#include "platform/Host.h"

class CFrameWnd;
class CView;
class QDialog;
class QSocketNotifier;
class QTimer;

namespace qthost {

class MainWindow;

class QtHost final : public platform::Host {
 public:
  // Needs a QApplication for its whole life.
  explicit QtHost(QtHostOptions options = {});
  ~QtHost() override;

  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) override;
  void SetCommandBarText(std::u16string_view text) override;
  void SetWindowTitle(std::u16string_view title) override;
  int ScreenWidth() const override;
  double DevicePixelRatio() const override;
  bool IsDarkPalette() const override;
  bool IsShiftDown() const override;
  void SetTimer(CWnd* wnd, UINT id, UINT elapseMs) override;
  void KillTimer(CWnd* wnd, UINT id) override;
  void ForgetWindow(CWnd* wnd) override;
  int DoModal(CDialog& dialog) override;
  std::optional<std::u16string> GetOpenFileName(const platform::FileOpenRequest& request) override;
  int InitialViewWidth() const override { return m_options.viewWidth; }
  int InitialViewHeight() const override { return m_options.viewHeight; }
  void ShowMainWindow(CWnd& frame) override;
  void FramebufferChanged(CWnd& wnd) override;
  void WatchActivation(int fd, std::function<void()> onReadable) override;
  void WatchCloseSignals(int fd, std::function<void()> onSignal) override;
  void WatchSessionSave(std::function<void()> save) override;
  void ActivateMainWindow(bool normalOnly) override;
  void ToggleFullScreen() override;
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;

  // The frame shown in the main window while it is the application's main window (any frame
  // when there is no application object), else null.
  CFrameWnd* Frame() const;
  CView* View() const;
  // Null until the frame is shown and after the message loop has ended.
  MainWindow* Window() const { return m_window.get(); }

  // A command from a menu, a toolbar button or an accelerator; one without a handler does
  // nothing.
  void RunCommand(UINT nID);
  // A file dropped on the window opens as a file chosen in File-Open would.
  void OpenDroppedFile(const std::u16string& path);

  // Every event delivered to a framework window is handled inside one of these: the Shift state
  // is that of the event, and afterwards the posted messages run and the view paints, as a
  // message loop does between two messages.
  class EventScope {
   public:
    EventScope(QtHost& host, Qt::KeyboardModifiers modifiers);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    QtHost& m_host;
    std::optional<Qt::KeyboardModifiers> m_saved;
  };

  // While a modal window of the host runs, the main frame is disabled, as an owner is under
  // its modal dialog; a second copy then only shows the window normally. Messages posted
  // before it (the view's paint) run first, as a modal loop dispatches them. A dialog builder
  // runs its dialogs inside one too.
  class ModalScope {
   public:
    explicit ModalScope(QtHost& host);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    CFrameWnd* m_pFrame;
    bool m_bWasEnabled;
  };

  // What a message loop does between two messages: posted messages, then painting the view.
  void Idle();

  // Every modal window of the host runs here (message box, file dialog, framework dialog), as
  // QDialog::exec. Once a close signal has come, the windows running end as Cancel, innermost
  // first, and one opened after that ends so before it shows: nothing waits for a user then.
  int RunModal(QDialog& window);

 private:
  void EndWindow();
  // The innermost modal window ends as Cancel once its event loop runs again: the code under
  // a window that just ended finishes before the one around it goes.
  void CancelInnermostModalSoon();

  QtHostOptions m_options;
  CFrameWnd* m_pFrame = nullptr;  // borrowed: the document template owns it
  std::unique_ptr<MainWindow> m_window;
  std::u16string m_barText;
  std::u16string m_title;
  std::optional<Qt::KeyboardModifiers> m_eventModifiers;
  std::map<std::pair<CWnd*, UINT>, std::unique_ptr<QTimer>> m_timers;
  std::unique_ptr<QSocketNotifier> m_activation;
  std::unique_ptr<QSocketNotifier> m_closeSignals;
  std::vector<QPointer<QDialog>> m_modalRuns;  // innermost last
  bool m_bCloseSignalled = false;
  bool m_bInLoop = false;
  bool m_bQuitPosted = false;
  int m_nQuitCode = 0;
};

}  // namespace qthost
