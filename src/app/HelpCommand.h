#pragma once
// The Help menu: the list of keys, and the About box.
#include <string>

#include "platform/Types.h"

// The keys, taps and wheel of the page, the main window's keys under the menu's names, and the
// page menu's commands that have no key: one "key<TAB>what it does" a line, which the window
// shows as a table of two columns and a script's `messages` prints as it is.
std::u16string KeysHelpText();
// TRUE when `nID` is one of the help commands.
BOOL RunHelpCommand(UINT nID);
