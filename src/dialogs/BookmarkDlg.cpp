#include "dialogs/BookmarkDlg.h"

#include <algorithm>
#include <utility>

#include "resources/DialogTemplates.h"

namespace res = resources;

CBookmarkDlg::CBookmarkDlg(std::vector<std::u16string> entries)
    : CDialog(res::IDD_BOOKMARKS), m_entries(std::move(entries)) {}

void CBookmarkDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, res::IDC_BOOKMARK_LIST, m_listMarks);
}

BOOL CBookmarkDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
    m_listMarks.AddString(m_entries[i]);
    m_shown.push_back(i);
  }
  if (!m_shown.empty()) m_listMarks.SetCurSel(0);
  return TRUE;
}

void CBookmarkDlg::OnOK() {
  const int chosen = m_listMarks.GetCurSel();
  m_nChosen = chosen >= 0 && chosen < static_cast<int>(m_shown.size()) ? m_shown[chosen] : -1;
  CDialog::OnOK();
}

void CBookmarkDlg::OnDelete() {
  const int chosen = m_listMarks.GetCurSel();
  if (chosen < 0 || chosen >= static_cast<int>(m_shown.size())) return;
  m_deleted.push_back(m_shown[chosen]);
  m_shown.erase(m_shown.begin() + chosen);
  ResetContent(res::IDC_BOOKMARK_LIST);
  for (const int entry : m_shown) m_listMarks.AddString(m_entries[entry]);
  // The next entry takes the place of the one taken out, so 削除 can be pressed again.
  if (!m_shown.empty()) m_listMarks.SetCurSel(std::min(chosen, int(m_shown.size()) - 1));
}

BOOL CBookmarkDlg::OnCommand(UINT nID, UINT nCode) {
  if (nID == res::IDC_BOOKMARK_LIST && nCode == platform::LBN_DBLCLK) {
    if (m_listMarks.GetCurSel() >= 0) OnOK();
    return TRUE;
  }
  if (nID == res::IDC_BOOKMARK_DELETE && nCode == platform::BN_CLICKED) {
    OnDelete();
    return TRUE;
  }
  return CDialog::OnCommand(nID, nCode);
}
