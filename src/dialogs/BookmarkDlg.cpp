/*
 * Adds a delete button to the choice list, recording each entry taken out and leaving the other
 * commands to the base class.
 */
#include "dialogs/BookmarkDlg.h"

#include <utility>

#include "resources/DialogTemplates.h"

namespace res = resources;

CBookmarkDlg::CBookmarkDlg(std::vector<std::u16string> entries)
    : CChoiceListDlg(res::IDD_BOOKMARKS, res::IDC_BOOKMARK_LIST, std::move(entries)) {}

BOOL CBookmarkDlg::OnCommand(UINT nID, UINT nCode) {
  if (nID == res::IDC_BOOKMARK_DELETE && nCode == platform::BN_CLICKED) {
    // -1, when nothing was chosen, is not recorded.
    if (const int entry = TakeOutChosen(); entry >= 0) m_deleted.push_back(entry);
    return TRUE;
  }
  return CChoiceListDlg::OnCommand(nID, nCode);
}
