/*
 * Keeps commands in tables joined by command id: names and prompts, the menus, the toolbar's
 * buttons and the keys. Commands builds its table once, and CommandByName and FindCommand search
 * it, while the menu, toolbar and accelerator functions build a new vector at each call. MenuName
 * takes its text out of MainMenu, so a changed menu label changes its result too. A new command
 * can need a row in several tables, and nothing here checks them against each other.
 */
#include "resources/CommandTable.h"

#include "platform/Wnd.h"

namespace resources {

const std::vector<CommandInfo>& Commands() {
  // Built at the first call and never changed after it, so the references and pointers given out
  // stay valid for the rest of the run.
  static const std::vector<CommandInfo> commands = {
      {ID_FILE_OPEN, "open", u"既存のファイルを開く\n開く"},
      {ID_EDITOR, "editor", u"外部エディタを起動\nエディタ起動"},
      {ID_FILE_MRU_FILE1, "", u"指定のファイルを開く"},
      {ID_APP_EXIT, "exit", u"アプリケーションを終了し、ファイルの保存を指示\n終了"},
      {ID_EDIT_FIND, "find", u"指定した文字列の検索\n検索"},
      {ID_JUMP_FIRST, "firstline", u"文書の先頭にジャンプ\n先頭行へ"},
      {ID_JUMP_LINE, "jump", u"入力された行番号にジャンプ\n行番号でジャンプ"},
      {ID_CONTENTS, "contents", u"見出しの一覧から選んでジャンプ\n目次"},
      {ID_BOOKMARK_ADD, "bookmarkadd", u"表示しているところにしおりを挟む\nしおりを挟む"},
      {ID_BOOKMARKS, "bookmarks", u"しおりの一覧から選んで移動、削除\nしおり一覧"},
      {ID_DOC_SETTINGS, "docsettings", u"フォントや表示形式の設定\nプロパティ"},
      {ID_DELETE_SETTINGS, "stalesettings", u"フォントや表示形式の設定削除\nプロパティ削除"},
      {ID_APP_SETTINGS, "appsettings", u"Tanzaku設定\n設定"},
      {ID_FILE_NEW, "new", u""},
      {ID_PAGE_FORWARD, "pageforward", u"次のページへ\n次のページ"},
      {ID_PAGE_BACK, "pageback", u"前のページへ\n前のページ"},
      {ID_LINE_FORWARD, "lineforward", u"1行進む\n1行進む"},
      {ID_LINE_BACK, "lineback", u"1行戻る\n1行戻る"},
      {ID_ZOOM_IN, "zoomin", u"本文の文字を大きくする\n拡大"},
      {ID_ZOOM_OUT, "zoomout", u"本文の文字を小さくする\n縮小"},
      {ID_ZOOM_RESET, "zoomreset", u"本文の文字を標準の大きさに戻す\n標準の大きさ"},
      {ID_FULL_SCREEN, "fullscreen", u"全画面表示の切り替え\n全画面表示"},
      {ID_HELP_KEYS, "keys", u"キー操作の一覧\nキー操作"},
      {ID_APP_ABOUT, "about", u"バージョン情報の表示\nバージョン情報"},
  };
  return commands;
}

UINT CommandByName(std::string_view name) {
  // Skipping empty names keeps an empty argument from matching ID_FILE_MRU_FILE1, which has no
  // script name. The result is then 0, which the menus use for separators, so no command may have
  // 0 as its id.
  for (const CommandInfo& c : Commands())
    if (!c.name.empty() && c.name == name) return c.nID;
  return 0;
}

// Callers must expect nullptr even for a command that a key can send: ID_EDIT_COPY has an
// accelerator but no row in the table.
const CommandInfo* FindCommand(UINT nID) {
  for (const CommandInfo& c : Commands())
    if (c.nID == nID) return &c;
  return nullptr;
}

std::vector<platform::Menu> MainMenu() {
  // The text after a tab only shows the shortcut; the key itself comes from MainAccelerators, so
  // the two have to be changed together.
  return {
      {u"ファイル(&F)",
       {{ID_FILE_OPEN, u"開く(&O)...\tCtrl+O"},
        {ID_EDITOR, u"エディタ起動(&E)\tCtrl+E"},
        {0, u""},
        {ID_FILE_MRU_FILE1, u"最新のファイル", true},
        {0, u""},
        {ID_APP_EXIT, u"アプリケーションの終了(&X)\tCtrl+Q"}}},
      {u"表示（&V）",
       {{ID_EDIT_FIND, u"検索(&F)...\tCtrl+F"},
        {0, u""},
        {ID_JUMP_FIRST, u"先頭行にジャンプ\tCtrl+Home"},
        {ID_JUMP_LINE, u"指定行にジャンプ(&J)..."},
        {ID_CONTENTS, u"目次(&C)..."},
        {ID_BOOKMARK_ADD, u"しおりを挟む(&B)\tCtrl+D"},
        {ID_BOOKMARKS, u"しおり一覧(&L)...\tCtrl+B"},
        {0, u""},
        {ID_DOC_SETTINGS, u"文書設定(&P)...\tCtrl+P"},
        {ID_DELETE_SETTINGS, u"文書設定削除(&D)..."},
        {ID_APP_SETTINGS, u"Tanzaku設定(&S)..."},
        {0, u""},
        {ID_ZOOM_IN, u"拡大(&I)\tCtrl++"},
        {ID_ZOOM_OUT, u"縮小(&O)\tCtrl+-"},
        {ID_ZOOM_RESET, u"標準の大きさ(&Z)\tCtrl+0"},
        {ID_FULL_SCREEN, u"全画面表示(&U)\tF11"}}},
      {u"ヘルプ(&H)",
       {{ID_HELP_KEYS, u"キー操作(&K)\tF1"}, {ID_APP_ABOUT, u"バージョン情報(&A)..."}}},
  };
}

std::u16string MenuName(UINT nID) {
  for (const platform::Menu& menu : MainMenu())
    for (const platform::MenuItem& item : menu.items) {
      if (item.nID != nID) continue;
      std::u16string name = item.strText.substr(0, item.strText.find(u'\t'));
      // The shortcut has to go first, or the dots would not be at the end: "検索(&F)...\tCtrl+F"
      // becomes "検索(&F)...", then "検索(&F)". The loop below erases the two opening characters, the
      // letter and the closing bracket, which leaves "検索".
      if (name.ends_with(u"...")) name.resize(name.size() - 3);
      // "(&P)" or "（&V）": the access key's letter in brackets goes with its brackets.
      for (std::u16string_view open : {u"(&", u"（&"})
        if (const std::size_t at = name.find(open); at != std::u16string::npos)
          name.erase(at, open.size() + 2);
      return name;
    }
  return {};
}

std::vector<platform::MenuItem> PageContextMenu() {
  // These labels are separate from the main menu's and MenuName does not read them: ID_APP_EXIT is
  // 終了 here and アプリケーションの終了 there.
  return {{ID_FILE_OPEN, u"開く(&O)..."},
          {ID_EDIT_FIND, u"検索(&F)..."},
          {ID_JUMP_LINE, u"指定行にジャンプ(&J)..."},
          {ID_CONTENTS, u"目次(&C)..."},
          {ID_BOOKMARK_ADD, u"しおりを挟む(&B)"},
          {ID_BOOKMARKS, u"しおり一覧(&L)..."},
          {0, u""},
          {ID_DOC_SETTINGS, u"文書設定(&P)..."},
          {ID_ZOOM_IN, u"拡大(&I)"},
          {ID_ZOOM_OUT, u"縮小(&O)"},
          {ID_FULL_SCREEN, u"全画面表示(&U)"},
          {0, u""},
          {ID_EDITOR, u"エディタ起動(&E)"},
          {ID_APP_EXIT, u"終了(&X)"}};
}

std::vector<platform::ToolbarButton> MainToolbar() {
  // The second number is the button's image, which has to stay below kToolbarImages; entries of 0
  // and -1 stand between the buttons.
  return {{0, -1}, {ID_FILE_OPEN, 0},    {0, -1}, {ID_EDIT_FIND, 1},
          {0, -1}, {ID_DOC_SETTINGS, 2}, {0, -1}};
}

std::vector<platform::Accelerator> MainAccelerators() {
  const auto ctrl = [](UINT key, UINT command) {
    return platform::Accelerator{key, true, false, false, command};
  };
  const auto shift = [](UINT key, UINT command) {
    return platform::Accelerator{key, false, true, false, command};
  };
  // Letters are given in upper case because a Win32 virtual-key code equals the capital's
  // character code; a small 'p' would be the code of VK_F1.
  return {
      ctrl('B', ID_BOOKMARKS),
      ctrl('C', ID_EDIT_COPY),
      ctrl('D', ID_BOOKMARK_ADD),
      ctrl('E', ID_EDITOR),
      ctrl('F', ID_EDIT_FIND),
      ctrl('N', ID_FILE_NEW),
      ctrl('O', ID_FILE_OPEN),
      ctrl('P', ID_DOC_SETTINGS),
      ctrl('S', ID_FILE_SAVE),
      ctrl('V', ID_EDIT_PASTE),
      {VK_BACK, false, false, true, ID_EDIT_UNDO},
      shift(VK_DELETE, ID_EDIT_CUT),
      {VK_F6, false, false, false, ID_NEXT_PANE},
      shift(VK_F6, ID_PREV_PANE),
      ctrl(VK_HOME, ID_JUMP_FIRST),
      ctrl(VK_INSERT, ID_EDIT_COPY),
      shift(VK_INSERT, ID_EDIT_PASTE),
      ctrl('X', ID_EDIT_CUT),
      ctrl('Z', ID_EDIT_UNDO),
      // Ctrl++ is Ctrl+Shift+= on many keyboards; the numeric pad's keys map to the same codes.
      ctrl(VK_OEM_PLUS, ID_ZOOM_IN),
      {VK_OEM_PLUS, true, true, false, ID_ZOOM_IN},
      ctrl(VK_OEM_MINUS, ID_ZOOM_OUT),
      ctrl('0', ID_ZOOM_RESET),
      ctrl('Q', ID_APP_EXIT),
      {VK_F11, false, false, false, ID_FULL_SCREEN},
      {VK_F1, false, false, false, ID_HELP_KEYS},
  };
}

}  // namespace resources
