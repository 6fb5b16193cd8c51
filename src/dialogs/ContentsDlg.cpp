#include "dialogs/ContentsDlg.h"

#include <algorithm>
#include <utility>

#include "resources/DialogTemplates.h"

namespace res = resources;

CContentsDlg::CContentsDlg(std::vector<aozora::Heading> headings)
    : CDialog(res::IDD_CONTENTS), m_headings(std::move(headings)) {}

std::u16string CContentsDlg::EntryText(const aozora::Heading& heading) {
  const int depth = std::clamp(heading.level, 1, 3) - 1;
  return std::u16string(static_cast<std::size_t>(depth), u'　') + heading.text;
}

void CContentsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, res::IDC_CONTENTS_LIST, m_listHeadings);
}

BOOL CContentsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const aozora::Heading& heading : m_headings) m_listHeadings.AddString(EntryText(heading));
  if (!m_headings.empty()) m_listHeadings.SetCurSel(0);
  return TRUE;
}

void CContentsDlg::OnOK() {
  const int chosen = m_listHeadings.GetCurSel();
  m_nChosenLine =
      chosen >= 0 && chosen < static_cast<int>(m_headings.size()) ? m_headings[chosen].line : -1;
  CDialog::OnOK();
}

BOOL CContentsDlg::OnCommand(UINT nID, UINT nCode) {
  if (nID == res::IDC_CONTENTS_LIST && nCode == platform::LBN_DBLCLK) {
    if (m_listHeadings.GetCurSel() >= 0) OnOK();
    return TRUE;
  }
  return CDialog::OnCommand(nID, nCode);
}
