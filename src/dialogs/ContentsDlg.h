#pragma once
// The contents list: a book's headings in order, each indented by its level. OK or a double click
// on an entry ends the dialog with that entry chosen.
#include <string>
#include <vector>

#include "dialogs/ChoiceListDlg.h"
#include "layout/AozoraLayout.h"

class CContentsDlg : public CChoiceListDlg {
 public:
  explicit CContentsDlg(std::vector<aozora::Heading> headings);

  void OnOK() override;

  // An entry's text: the heading, after a full-width space per level below 大見出し.
  static std::u16string EntryText(const aozora::Heading& heading);

  // After OK: the display line of the chosen heading, or -1 when none was chosen.
  int m_nChosenLine = -1;

 private:
  std::vector<aozora::Heading> m_headings;
};
