#pragma once
// The main frame's commands as data: ids, script names, prompt strings, the menu, the toolbar
// and the accelerator table. Hosts build their menus and actions from these tables.
#include <string>
#include <string_view>
#include <vector>

#include "platform/CommandBar.h"
#include "platform/Types.h"

namespace resources {

enum CommandId : UINT {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_MRU_FILE1 = 57616,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_FIND = 57636,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_APP_EXIT = 57665,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_DOC_SETTINGS = 32771,
  ID_JUMP_FIRST = 32774,
  ID_JUMP_LINE = 32775,
  ID_DELETE_SETTINGS = 32776,
  ID_EDITOR = 32777,
  ID_APP_SETTINGS = 32778,
  ID_CONTENTS = 32779,
  // The desktop's habits: steps for the wheel, the body size, the window, and help.
  ID_PAGE_FORWARD = 32790,
  ID_PAGE_BACK = 32791,
  ID_LINE_FORWARD = 32792,
  ID_LINE_BACK = 32793,
  ID_ZOOM_IN = 32794,
  ID_ZOOM_OUT = 32795,
  ID_ZOOM_RESET = 32796,
  ID_FULL_SCREEN = 32797,
  ID_HELP_KEYS = 32798,
  ID_APP_ABOUT = 32799,
  ID_BOOKMARK_ADD = 32800,
  ID_BOOKMARKS = 32801,
};

// The resource id of the menu, toolbar bitmap, accelerator table and document template.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr std::u16string_view kDocTemplateString =
    u"Tanzaku\n\nTanzaku\n\n\nTanzaku.Document\nTanzaku Document";
inline constexpr std::u16string_view kAppName = u"Tanzaku";  // string 57344

struct CommandInfo {
  UINT nID;
  std::string_view name;       // the script's name for it; empty when it has none
  std::u16string_view prompt;  // the prompt string: "long\nshort"
};

const std::vector<CommandInfo>& Commands();
// 0 when no command has this name.
UINT CommandByName(std::string_view name);
const CommandInfo* FindCommand(UINT nID);

std::vector<platform::Menu> MainMenu();
// The command's name as the main menu gives it, without access key, ellipsis and shortcut
// ("文書設定" for "文書設定(&P)...\tCtrl+P"); empty for a command the menu has not.
std::u16string MenuName(UINT nID);
// The page's context menu: the main commands, 0 for a separator.
std::vector<platform::MenuItem> PageContextMenu();
std::vector<platform::ToolbarButton> MainToolbar();
inline constexpr int kToolbarImages = 3;  // Open, Find, Document settings
std::vector<platform::Accelerator> MainAccelerators();

}  // namespace resources
