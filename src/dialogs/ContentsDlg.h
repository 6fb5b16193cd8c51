#pragma once
// The contents list: a book's headings in order, each indented by its level. OK or a double click
// on an entry ends the dialog with that entry chosen.
#include <string>
#include <vector>

#include "layout/AozoraLayout.h"
#include "platform/DialogControls.h"

class CContentsDlg : public CDialog {
 public:
  explicit CContentsDlg(std::vector<aozora::Heading> headings);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(UINT nID, UINT nCode) override;

  // An entry's text: the heading, after a full-width space per level below 大見出し.
  static std::u16string EntryText(const aozora::Heading& heading);

  // After OK: the display line of the chosen heading, or -1 when none was chosen.
  int m_nChosenLine = -1;

 private:
  std::vector<aozora::Heading> m_headings;
  CListBox m_listHeadings;
};
