#pragma once
// What the platform needs from the program that shows it: a Qt window system or the headless host.
// The reader reaches the host only through the platform.
#include <string>
#include <string_view>

namespace platform {

enum MessageBoxType : unsigned { MB_OK = 0x0, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum DialogResult : int { IDOK = 1, IDCANCEL = 2 };

class Host {
 public:
  virtual ~Host() = default;
  // A modal message box; returns the button that closed it.
  virtual int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) = 0;
  // The text at the right of the command bar (the reading position) and the window title.
  virtual void SetCommandBarText(std::u16string_view) {}
  virtual void SetWindowTitle(std::u16string_view) {}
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
