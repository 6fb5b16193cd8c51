// The texts the reader shows: menus, prompts and dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Utf.h"
#include "resources/CommandTable.h"
#include "resources/DialogTemplates.h"

namespace {

// Every text of the menus, the prompts and the dialog templates, with where it is.
std::vector<std::pair<std::string, std::u16string>> ShownTexts() {
  std::vector<std::pair<std::string, std::u16string>> texts;
  for (const resources::CommandInfo& c : resources::Commands())
    texts.emplace_back("prompt " + std::to_string(c.nID), std::u16string(c.prompt));
  for (const platform::Menu& menu : resources::MainMenu()) {
    texts.emplace_back("menu", menu.strTitle);
    for (const platform::MenuItem& item : menu.items)
      texts.emplace_back("menu item " + std::to_string(item.nID), item.strText);
  }
  for (const platform::MenuItem& item : resources::PageContextMenu())
    texts.emplace_back("context menu item " + std::to_string(item.nID), item.strText);
  for (const platform::DialogTemplate& t : resources::AllDialogTemplates()) {
    texts.emplace_back("dialog " + std::to_string(t.id), t.caption);
    for (const platform::ControlTemplate& c : t.controls)
      texts.emplace_back("dialog " + std::to_string(t.id) + " control " + std::to_string(c.id),
                         c.text);
  }
  return texts;
}

// The desktop has the room the handheld saved with half-width kana: ファイル, not ﾌｧｲﾙ.
TEST(UiTextTest, KanaAreFullWidth) {
  for (const auto& [where, text] : ShownTexts()) {
    const bool halfWidth = std::any_of(text.begin(), text.end(),
                                       [](char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; });
    EXPECT_FALSE(halfWidth) << where << ": " << platform::Utf16ToUtf8(text);
  }
}

TEST(UiTextTest, TheMenusNameOfACommandHasNoAccessKeyEllipsisOrShortcut) {
  const struct {
    UINT command;
    std::u16string name;
  } cases[] = {
      {resources::ID_DOC_SETTINGS, u"文書設定"},          // 文書設定(&P)...\tCtrl+P
      {resources::ID_APP_EXIT, u"アプリケーションの終了"},  // (&X)\tCtrl+Q
      {resources::ID_JUMP_FIRST, u"先頭行にジャンプ"},      // a shortcut, no access key
      {resources::ID_CONTENTS, u"目次"},                    // 目次(&C)...
      {resources::ID_APP_SETTINGS, u"Tanzaku設定"},
      {resources::ID_PAGE_FORWARD, u""},  // not in the menu
      {0, u""},                           // a separator is no command
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::Utf16ToUtf8(resources::MenuName(c.command)), platform::Utf16ToUtf8(c.name))
        << c.command;
}

// The page's menu is the way to the moves of the View menu without going to the menu bar.
TEST(UiTextTest, ThePageMenuJumpsAsTheViewMenuDoes) {
  std::vector<platform::MenuItem> viewMenu;
  for (const platform::Menu& menu : resources::MainMenu())
    if (menu.strTitle.starts_with(u"表示")) viewMenu = menu.items;
  const std::vector<platform::MenuItem> pageMenu = resources::PageContextMenu();
  for (UINT command : {resources::ID_EDIT_FIND, resources::ID_JUMP_LINE, resources::ID_CONTENTS}) {
    SCOPED_TRACE(command);
    const auto byId = [command](const platform::MenuItem& item) { return item.nID == command; };
    const auto inView = std::find_if(viewMenu.begin(), viewMenu.end(), byId);
    const auto onPage = std::find_if(pageMenu.begin(), pageMenu.end(), byId);
    ASSERT_NE(inView, viewMenu.end());
    ASSERT_NE(onPage, pageMenu.end());
    EXPECT_EQ(inView->strText.substr(0, inView->strText.find(u'\t')), onPage->strText);
  }
}

}  // namespace
