#pragma once
// One scripted answer to a modal dialog: the arguments of a `dialog` line,
//   ok|cancel [ID=V ...]
// where V is a word, or "V" in double quotes (blanks allowed; \" and \\ inside), ID=press
// presses the control, and page=N chooses the tab of a property sheet's page N.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

class CDialog;

namespace headless {

struct DialogAssignment {
  enum class Action { Set, Press, Page };
  Action action = Action::Set;
  UINT id = 0;        // Set, Press
  int page = 0;       // Page
  std::string value;  // Set: UTF-8, quotes and escapes removed
  friend bool operator==(const DialogAssignment&, const DialogAssignment&) = default;
};

struct DialogAnswer {
  bool ok = true;  // confirm, or cancel
  std::vector<DialogAssignment> assignments;
  friend bool operator==(const DialogAnswer&, const DialogAnswer&) = default;
};

// The answer, or nullopt with `error` saying what is wrong.
std::optional<DialogAnswer> ParseDialogAnswer(std::string_view arguments, std::string* error);

// Works the controls of an open dialog (the active page of a property sheet) as a user would,
// left to right, then presses OK or Cancel, unless the dialog closed on the way. Each value is
// read by the kind of its control: edit text (cut at the control's limit; digits only for a
// number edit), check box 0 or 1, combo or list index, slider or up-down position within its
// range. press works a push button, clicks a check box or double-clicks a list box; a dialog it
// opens is answered by the host. False, with `error`, when an assignment cannot be carried out
// (unknown, hidden or disabled control, a value it cannot take); the dialog is then left open.
bool ApplyAnswer(CDialog& dialog, const DialogAnswer& answer, std::string* error);

}  // namespace headless
