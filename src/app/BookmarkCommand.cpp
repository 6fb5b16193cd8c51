/*
 * Lists, adds, shows and deletes the bookmarks of the book in a page view. The marks are not kept
 * here between calls: an operation reads them from the store under the book's path, and one that
 * changes them hands the whole list back. A mark is a text index, turned into a display line and
 * page only when it is listed, so the numbers follow the current layout.
 */
#include "app/BookmarkCommand.h"

#include <algorithm>
#include <string>

#include "app/MainFrame.h"
#include "dialogs/BookmarkDlg.h"
#include "document/Bookmarks.h"
#include "document/MakimonoDoc.h"
#include "layout/LaidLine.h"
#include "platform/Host.h"
#include "platform/Utf.h"
#include "resources/CommandTable.h"
#include "views/MakimonoViewBase.h"

namespace {

constexpr std::u16string_view kNoBookmarksText = u"この文書にはしおりがありません";
constexpr std::size_t kEntryTextLength = 24;  // of the marked line, in the list

// Empty without a document or while its text is null, whatever path the document holds.
std::u16string BookPath(const CMakimonoViewBase& view) {
  const CMakimonoDoc* doc = view.GetDocument();
  return doc && doc->m_pText ? doc->m_strFilePath : std::u16string();
}

// A line of 30 UTF-16 units shows its first 24 and an ellipsis; one of exactly 24 is shown whole.
std::u16string EntryText(const BookmarkEntry& entry) {
  std::u16string text = entry.text.substr(0, kEntryTextLength);
  if (entry.text.size() > kEntryTextLength) text += u"…";
  return platform::Utf8ToUtf16(std::to_string(entry.line)) + u"行　" +
         platform::Utf8ToUtf16(std::to_string(entry.page)) + u"ページ　" + text;
}

// Where each mark stands now, in the list's order.
std::vector<BookmarkEntry> EntriesOf(CMakimonoViewBase& view, const std::vector<Bookmark>& marks) {
  std::vector<BookmarkEntry> entries;
  // At least 1, since the line is divided by it below.
  const int step = std::max(view.PageStep(), 1);
  for (const Bookmark& mark : marks) {
    const int line = view.DisplayLineOf(mark.index);
    entries.push_back({line + 1, line / step + 1, layout::LineBody(view.Book(), line)});
  }
  return entries;
}

void RunBookmarkList(CMainFrame& frame) {
  CMakimonoViewBase* view = frame.GetPageView();
  const std::u16string path = view ? BookPath(*view) : std::u16string();
  // Read once: the dialog's indexes are indexes into this list.
  const std::vector<Bookmark> marks = path.empty() ? std::vector<Bookmark>{} : ReadBookmarks(path);
  // A null view gives an empty path and so no marks, which is why the view can be used unchecked
  // after this return.
  if (marks.empty()) {
    platform::AfxMessageBox(kNoBookmarksText, platform::MB_OK);
    return;
  }
  view->PostMessage(WM_PAINT);
  std::vector<std::u16string> texts;
  for (const BookmarkEntry& entry : EntriesOf(*view, marks)) texts.push_back(EntryText(entry));
  CBookmarkDlg dlg(std::move(texts));
  const bool chosen = dlg.DoModal() == platform::IDOK && dlg.m_nChosen >= 0;
  // What was taken out stays out, however the list was closed.
  std::vector<Bookmark> kept;
  std::optional<Bookmark> goal;
  for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
    // Copied from the full list, so a mark that is both chosen and deleted is still shown.
    if (chosen && i == dlg.m_nChosen) goal = marks[i];
    if (std::find(dlg.m_deleted.begin(), dlg.m_deleted.end(), i) == dlg.m_deleted.end())
      kept.push_back(marks[i]);
  }
  // With nothing deleted the store is not written.
  if (!dlg.m_deleted.empty()) StoreBookmarks(path, kept);
  if (goal) view->ShowIndex(goal->index);
}

}  // namespace

// TRUE says that the id belongs here, not that a mark was stored: the result of adding is dropped.
BOOL RunBookmarkCommand(CMainFrame& frame, UINT nID) {
  switch (nID) {
    case resources::ID_BOOKMARK_ADD:
      if (CMakimonoViewBase* view = frame.GetPageView()) AddBookmark(*view);
      return TRUE;
    case resources::ID_BOOKMARKS: RunBookmarkList(frame); return TRUE;
    default: return FALSE;
  }
}

bool AddBookmark(CMakimonoViewBase& view) {
  const std::u16string path = BookPath(view);
  const std::optional<Bookmark> here = view.BookmarkHere();
  if (path.empty() || !here) return false;
  std::vector<Bookmark> marks = ReadBookmarks(path);
  if (InsertBookmark(marks, *here) < 0) return false;
  return StoreBookmarks(path, marks);
}

std::vector<BookmarkEntry> ListBookmarks(CMakimonoViewBase& view) {
  return EntriesOf(view, ReadBookmarks(BookPath(view)));
}

bool GoToBookmark(CMakimonoViewBase& view, int n) {
  const std::vector<Bookmark> marks = ReadBookmarks(BookPath(view));
  if (n < 0 || n >= static_cast<int>(marks.size())) return false;
  view.ShowIndex(marks[n].index);
  return true;
}

bool DeleteBookmark(CMakimonoViewBase& view, int n) {
  const std::u16string path = BookPath(view);
  std::vector<Bookmark> marks = ReadBookmarks(path);
  // Indexes refer to the list as just read, so deleting mark 1 makes the old mark 2 the new mark
  // 1.
  if (n < 0 || n >= static_cast<int>(marks.size())) return false;
  marks.erase(marks.begin() + n);
  return StoreBookmarks(path, marks);
}
