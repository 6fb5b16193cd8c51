#include "app/HelpCommand.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/Host.h"
#include "platform/Utf.h"
#include "platform/Wnd.h"
#include "resources/CommandTable.h"

#ifndef TANZAKU_VERSION
#define TANZAKU_VERSION "unknown"
#endif

namespace {

// The page's own keys, taps and wheel: the view takes these when no accelerator does.
constexpr std::u16string_view kPageKeys =
    u"PageDown, Space, Enter\t次のページ\n"
    u"PageUp, Shift+Space, Shift+Enter\t前のページ\n"
    u"矢印キー, E X S D, = ' [ ]\tページ・行の移動（表示形式の向きに従う）\n"
    u"タップ\t行の進む向きに四分したページの所で前のページ・1行戻る・1行進む・次のページ\n"
    u"タップを押さえたまま\t1行戻る・1行進むをくり返す\n"
    u"ホイール\t次・前のページ（Shift で1行）\n"
    u"Escape\t終了（Shift+Escape は文書設定を保存しない）\n";

std::u16string KeyName(UINT key) {
  switch (key) {
    case VK_BACK: return u"Backspace";
    case VK_HOME: return u"Home";
    case VK_INSERT: return u"Insert";
    case VK_DELETE: return u"Delete";
    case VK_OEM_PLUS: return u"+";
    case VK_OEM_MINUS: return u"-";
    default: break;
  }
  if (key >= VK_F1 && key < VK_F1 + 24)
    return u"F" + platform::Utf8ToUtf16(std::to_string(key - VK_F1 + 1));
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
    return std::u16string(1, char16_t(key));
  return platform::Utf8ToUtf16(std::to_string(key));
}

// What the command is called where the user meets it: the main menu's name, else the short
// form of its prompt ("long\nshort"); nothing for a command the reader has not.
std::u16string CommandName(UINT nID) {
  if (std::u16string name = resources::MenuName(nID); !name.empty()) return name;
  const resources::CommandInfo* info = resources::FindCommand(nID);
  if (!info) return {};
  const std::size_t newline = info->prompt.find(u'\n');
  return std::u16string(newline == std::u16string_view::npos ? info->prompt
                                                             : info->prompt.substr(newline + 1));
}

}  // namespace

std::u16string KeysHelpText() {
  std::u16string text(kPageKeys);
  std::vector<UINT> listed;
  for (const platform::Accelerator& a : resources::MainAccelerators()) {
    const std::u16string what = CommandName(a.nCommand);
    // Keys of commands this reader does not have (copy, paste, ...) do nothing: not listed;
    // a command with two keys is listed by its first.
    if (what.empty() || std::find(listed.begin(), listed.end(), a.nCommand) != listed.end())
      continue;
    listed.push_back(a.nCommand);
    std::u16string key;
    if (a.bCtrl) key += u"Ctrl+";
    if (a.bShift) key += u"Shift+";
    if (a.bAlt) key += u"Alt+";
    key += KeyName(a.nKey);
    text += key + u"\t" + what + u"\n";
  }
  // The page's menu reaches what has no key (the jump to a line, 目次).
  for (const platform::MenuItem& item : resources::PageContextMenu())
    if (item.nID != 0 && std::find(listed.begin(), listed.end(), item.nID) == listed.end())
      text += u"右クリック\t" + CommandName(item.nID) + u"\n";
  text.pop_back();
  return text;
}

BOOL RunHelpCommand(UINT nID) {
  switch (nID) {
    case resources::ID_HELP_KEYS:
      platform::MessageBox(KeysHelpText(), u"キー操作", platform::MB_ICONINFORMATION);
      return TRUE;
    case resources::ID_APP_ABOUT:
      platform::MessageBox(u"Tanzaku " + platform::Utf8ToUtf16(TANZAKU_VERSION) +
                               u"\n日本語のテキストを縦書き・横書きで読むリーダー",
                           u"Tanzaku について", platform::MB_ICONINFORMATION);
      return TRUE;
    default: return FALSE;
  }
}
