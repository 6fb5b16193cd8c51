#pragma once
// The bookmark commands of the main frame (しおりを挟む, しおり一覧) and the operations behind them,
// which the script runner shares. Bookmarks belong to the book shown, under its path.
#include <string>
#include <vector>

#include "platform/Types.h"

class CMainFrame;
class CMakimonoViewBase;

// TRUE when `nID` is one of the bookmark commands (run).
BOOL RunBookmarkCommand(CMainFrame& frame, UINT nID);

struct BookmarkEntry {
  int line = 0;  // counted from 1, as the position display counts
  int page = 0;  // counted from 1, in page turns from the start
  std::u16string text;  // the marked display line as drawn
};

// Marks the place shown; false without a book or when the store refused it.
bool AddBookmark(CMakimonoViewBase& view);
// The book's bookmarks in text order, where each stands now.
std::vector<BookmarkEntry> ListBookmarks(CMakimonoViewBase& view);
// Shows bookmark `n` (from 0 in text order); false when there is no such one.
bool GoToBookmark(CMakimonoViewBase& view, int n);
// Takes bookmark `n` out; false when there is no such one or the store refused it.
bool DeleteBookmark(CMakimonoViewBase& view, int n);
