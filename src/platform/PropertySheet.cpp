/*
 * Runs a sheet of dialog pages that are created on demand. ShowPage is the one place where a page
 * is made and becomes active; OnInitDialog, SetActivePage and a refused OnOK go through it.
 * m_nActivePage indexes m_pages and is -1 while no page is shown, for which GetActivePage gives
 * null.
 */
#include "platform/PropertySheet.h"

#include <algorithm>
#include <utility>

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}

CPropertyPage::CPropertyPage(const platform::DialogTemplate& dialogTemplate)
    : CDialog(dialogTemplate) {}

BOOL CPropertyPage::OnSetActive() {
  // The first time, OnInitDialog has just loaded the controls.
  if (m_bFirstSetActive) {
    m_bFirstSetActive = false;
  } else {
    UpdateData(FALSE);
  }
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

void CPropertyPage::DestroyWindow() {
  CDialog::DestroyWindow();
  // A page made again loads its controls in OnInitDialog, so its next first activation must skip
  // the reload too.
  m_bFirstSetActive = true;
}

CPropertySheet::CPropertySheet(std::u16string caption, UINT iSelectPage)
    : m_nStartPage(int(iSelectPage)) {
  m_template.caption = std::move(caption);
  m_template.style = platform::DialogPopup | platform::DialogCaption | platform::DialogCaptionOk;
  SetTemplate(m_template);
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  // A sheet run twice adds its pages twice; each page is still shown once.
  if (pPage && std::find(m_pages.begin(), m_pages.end(), pPage) == m_pages.end())
    m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[std::size_t(nPage)] : nullptr;
}

BOOL CPropertySheet::CreateDialogWindow() {
  if (m_pages.empty()) return FALSE;
  // All templates are checked before anything is made, so a missing one cannot surface halfway
  // through a run.
  for (CPropertyPage* page : m_pages) {
    if (!page->GetTemplate()) return FALSE;
  }
  m_nActivePage = -1;
  return CDialog::CreateDialogWindow();
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  // A start page out of range falls back to the first.
  ShowPage(m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0, true);
  return TRUE;
}

void CPropertySheet::ShowPage(int nPage, bool bSetActive) {
  CPropertyPage* page = GetPage(nPage);
  if (!page) return;
  if (!page->IsWindow()) {
    if (!page->CreateDialogWindow()) return;
    // Set before OnInitDialog, so page code that asks the sheet for its active page finds itself.
    // If the window could not be made, the former page stays active.
    m_nActivePage = nPage;
    page->OnInitDialog();
  }
  m_nActivePage = nPage;
  // The default OnSetActive may copy the members back into the controls, which would wipe a
  // refused entry; OnOK therefore passes false.
  if (bSetActive) page->OnSetActive();
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (!IsWindow()) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    m_nStartPage = nPage;
    return TRUE;
  }
  if (!GetPage(nPage)) return FALSE;
  // Choosing the active page again succeeds without checking its values.
  if (nPage == m_nActivePage) return TRUE;
  if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive()) return FALSE;
  ShowPage(nPage, true);
  return TRUE;
}

void CPropertySheet::OnOK() {
  if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive()) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[std::size_t(i)];
    if (i == m_nActivePage || !page->IsWindow()) continue;
    if (!page->OnKillActive()) {
      // Shown as it stands, so the user sees the value that was refused.
      ShowPage(i, false);
      return;
    }
  }
  // Reached only when no page has refused, so no page's OnOK runs for a sheet that stays open.
  for (CPropertyPage* page : m_pages) {
    if (page->IsWindow()) page->OnOK();
  }
  EndDialog(platform::IDOK);
}

void CPropertySheet::OnCancel() {
  for (CPropertyPage* page : m_pages) {
    if (page->IsWindow()) page->OnCancel();
  }
  EndDialog(platform::IDCANCEL);
}

void CPropertySheet::DestroyWindow() {
  // Pages go first, while the sheet's own window still exists.
  for (CPropertyPage* page : m_pages) page->DestroyWindow();
  m_nActivePage = -1;
  CDialog::DestroyWindow();
}
