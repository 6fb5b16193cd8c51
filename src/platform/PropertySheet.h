#pragma once
// The framework's property sheet and its pages. The sheet is a dialog of its own (caption, OK in
// the caption bar, no controls) that shows one page at a time; a host shows the pages' captions
// as tabs and works the active page's controls.
//
// Page rules:
// - A page is made (CreateDialogWindow, OnInitDialog) the first time it becomes active; a page
//   never shown keeps its members as the caller filled them.
// - Leaving a page runs its OnKillActive (by default UpdateData(TRUE)); a refused value keeps it
//   active. Showing it again runs OnSetActive (by default the members back into the controls).
// - OK: OnKillActive of the active page, then of every other page made, in order; if one refuses,
//   that page becomes active and the sheet stays open. Otherwise each made page's OnOK, then the
//   sheet ends with IDOK. Cancel: each made page's OnCancel, then IDCANCEL, without any exchange.
// - When the sheet closes, every page made is destroyed (OnDestroy with its controls still
//   answering), then the sheet.
#include <string>
#include <vector>

#include "platform/Dialog.h"

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT nIDTemplate);
  explicit CPropertyPage(const platform::DialogTemplate& dialogTemplate);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  // The sheet was confirmed or cancelled; the page itself does not end anything.
  void OnOK() override {}
  void OnCancel() override {}

  void DestroyWindow() override;

 private:
  friend class CPropertySheet;
  bool m_bFirstSetActive = true;
};

class CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(std::u16string caption, UINT iSelectPage = 0);

  // Pages are borrowed: they are members of the derived sheet, added before the run. Adding a
  // page that is already in the sheet changes nothing.
  void AddPage(CPropertyPage* pPage);
  int GetPageCount() const { return int(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  int GetActiveIndex() const { return m_nActivePage; }
  CPropertyPage* GetActivePage() const { return GetPage(m_nActivePage); }
  // While running: leaves the active page (FALSE, staying there, when its values are refused)
  // and shows page nPage. Before the run: the page to start on.
  BOOL SetActivePage(int nPage);

  // Overrides call these first.
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // For hosts: FALSE when the sheet has no page or a page has no template.
  BOOL CreateDialogWindow() override;
  void DestroyWindow() override;
  // The user chose the tab of page nPage: SetActivePage.
  BOOL UserSelectPage(int nPage) { return SetActivePage(nPage); }

 private:
  // Makes the page when it is new; OnSetActive unless it is shown to correct a refused value.
  void ShowPage(int nPage, bool bSetActive);

  platform::DialogTemplate m_template;  // the sheet's own frame
  std::vector<CPropertyPage*> m_pages;
  int m_nStartPage;
  int m_nActivePage = -1;
};
