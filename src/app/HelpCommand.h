#pragma once
// The Help menu: the list of keys, and the About box.
#include <string>

#include "platform/Types.h"

// The keys of the page and of the main window, one "key<TAB>what it does" a line.
std::u16string KeysHelpText();
// TRUE when `nID` is one of the help commands.
BOOL RunHelpCommand(UINT nID);
