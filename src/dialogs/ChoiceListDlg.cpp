/*
 * Runs a list box whose rows can shrink while the caller's entries stay put. m_shown maps each row
 * to its index in m_entries, so results name the original list whatever was removed. It is filled
 * with the rows in OnInitDialog, and TakeOutChosen keeps both in step.
 */
#include "dialogs/ChoiceListDlg.h"

#include <algorithm>
#include <utility>

CChoiceListDlg::CChoiceListDlg(UINT nIDTemplate, UINT nIDList, std::vector<std::u16string> entries)
    : CDialog(nIDTemplate), m_nIDList(nIDList), m_entries(std::move(entries)) {}

void CChoiceListDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, m_nIDList, m_list); }

BOOL CChoiceListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
    m_list.AddString(m_entries[i]);
    m_shown.push_back(i);
  }
  if (!m_shown.empty()) m_list.SetCurSel(0);
  return TRUE;
}

int CChoiceListDlg::ChosenEntry() const {
  const int chosen = m_list.GetCurSel();
  return chosen >= 0 && chosen < static_cast<int>(m_shown.size()) ? m_shown[chosen] : -1;
}

void CChoiceListDlg::OnOK() {
  m_nChosen = ChosenEntry();
  CDialog::OnOK();
}

int CChoiceListDlg::TakeOutChosen() {
  const int chosen = m_list.GetCurSel();
  if (chosen < 0 || chosen >= static_cast<int>(m_shown.size())) return -1;
  // With rows 0, 1, 2, taking out row 1 leaves m_shown as {0, 2}; row 1 then stands for entry 2.
  const int entry = m_shown[chosen];
  m_shown.erase(m_shown.begin() + chosen);
  ResetContent(m_nIDList);
  for (const int shown : m_shown) m_list.AddString(m_entries[shown]);
  // The next entry takes the place of the one taken out, so the list can be pruned on.
  if (!m_shown.empty()) m_list.SetCurSel(std::min(chosen, static_cast<int>(m_shown.size()) - 1));
  return entry;
}

BOOL CChoiceListDlg::OnCommand(UINT nID, UINT nCode) {
  if (nID == m_nIDList && nCode == platform::LBN_DBLCLK) {
    // OnOK is virtual, so a derived dialog's own OnOK runs here too.
    if (m_list.GetCurSel() >= 0) OnOK();
    return TRUE;
  }
  return CDialog::OnCommand(nID, nCode);
}
