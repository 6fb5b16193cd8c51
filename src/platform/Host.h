#pragma once
// What the platform needs from the program that shows it: a Qt window system or the headless host.
// The reader reaches the host only through the platform.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Types.h"

class CWnd;
class CDialog;

namespace platform {

enum MessageBoxType : unsigned { MB_OK = 0x0, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum DialogResult : int { IDOK = 1, IDCANCEL = 2 };

// The framework's file dialog, set up for opening.
struct FileOpenRequest {
  std::u16string title;
  // (name, pattern) pairs, in order.
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  std::u16string initialFolder;  // empty: the dialog's own default
  bool fileMustExist = true;
  bool hideReadOnly = true;
};

class Host {
 public:
  virtual ~Host() = default;
  // A modal message box; returns the button that closed it.
  virtual int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) = 0;
  // The text at the right of the command bar (the reading position) and the window title.
  virtual void SetCommandBarText(std::u16string_view) {}
  virtual void SetWindowTitle(std::u16string_view) {}
  // The position counted in display lines, whatever form the command bar shows: for a script.
  virtual void SetLinePosition(std::u16string_view) {}

  // Whether the desktop's palette is dark (light text on a dark window); a host without a
  // desktop answers light.
  virtual bool IsDarkPalette() const { return false; }
  // The width of the screen in pixels.
  virtual int ScreenWidth() const { return 480; }
  // Device pixels per device-independent pixel where the page is shown: the page's sizes are
  // multiplied by it. A host without a screen answers 1.
  virtual double DevicePixelRatio() const { return 1.0; }
  // Whether Shift is held down at the message being handled.
  virtual bool IsShiftDown() const { return false; }

  // A window timer: OnTimer(id) on `wnd` every `elapseMs` until killed. Setting an existing id
  // of the same window restarts it.
  virtual void SetTimer(CWnd* /*wnd*/, UINT /*id*/, UINT /*elapseMs*/) {}
  virtual void KillTimer(CWnd* /*wnd*/, UINT /*id*/) {}
  // The window is going: its timers must never tick again.
  virtual void ForgetWindow(CWnd* /*wnd*/) {}

  // Runs a dialog modally: shows its controls, lets the user work them, and returns the result
  // the dialog ended with (see CDialog).
  virtual int DoModal(CDialog& /*dialog*/) { return IDCANCEL; }
  // The file-open dialog: the chosen path, or nothing when cancelled.
  virtual std::optional<std::u16string> GetOpenFileName(const FileOpenRequest&) {
    return std::nullopt;
  }

  // The client size a view is created with, before the frame is laid out.
  virtual int InitialViewWidth() const { return 240; }
  virtual int InitialViewHeight() const { return 320; }
  // The main window is to be shown; the host lays it out and sends the view its laid-out size.
  virtual void ShowMainWindow(CWnd& /*frame*/) {}
  // A window's framebuffer changed; the host shows it again.
  virtual void FramebufferChanged(CWnd& /*wnd*/) {}
  // Calls `onReadable` from the message loop whenever `fd` has data: how another copy of the
  // program reaches this one.
  virtual void WatchActivation(int /*fd*/, std::function<void()> /*onReadable*/) {}
  // Calls `onSignal` from the message loop whenever `fd` has data: a request to end the run
  // that came as a signal (see SignalWatcher).
  virtual void WatchCloseSignals(int /*fd*/, std::function<void()> /*onSignal*/) {}
  // Calls `save` when the desktop session asks the application to save its state.
  virtual void WatchSessionSave(std::function<void()> /*save*/) {}
  // Brings the main window to the foreground, or with `normalOnly` (a modal dialog is open)
  // only shows it in its normal state.
  virtual void ActivateMainWindow(bool /*normalOnly*/) {}
  // The main window fills the screen, or leaves it; a host without a screen ignores it.
  virtual void ToggleFullScreen() {}
  // Runs the message loop until PostQuit; returns the exit code it was given.
  virtual int RunMessageLoop() { return 0; }
  // Ends the message loop with this exit code.
  virtual void PostQuit(int /*exitCode*/) {}
};

// The host in use; without one, message boxes go to standard error.
Host& CurrentHost();
void SetHost(Host* host);

// The application's name, the caption of its message boxes.
const std::u16string& AppName();
void SetAppName(std::u16string name);

// A message box with the application's name as caption.
int AfxMessageBox(std::u16string_view text, unsigned type = MB_OK);
// A message box without owner and with its own caption.
int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type = MB_OK);

}  // namespace platform
