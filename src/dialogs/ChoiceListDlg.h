#pragma once
// A dialog around one list box of entries: the first is chosen at first, and OK or a double click
// on an entry ends it with that entry chosen. Entries may be taken out while it is open.
#include <string>
#include <vector>

#include "platform/DialogControls.h"

class CChoiceListDlg : public CDialog {
 public:
  CChoiceListDlg(UINT nIDTemplate, UINT nIDList, std::vector<std::u16string> entries);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(UINT nID, UINT nCode) override;

  // After OK: the entry chosen, as an index into the list given; -1 when none was chosen.
  int m_nChosen = -1;

 protected:
  // The chosen entry as an index into the list given; -1 when none is chosen.
  int ChosenEntry() const;
  // Takes the chosen entry out of the list; the next one takes its place. Its index into the
  // list given, or -1 when none was chosen.
  int TakeOutChosen();

 private:
  UINT m_nIDList;
  std::vector<std::u16string> m_entries;
  std::vector<int> m_shown;  // the list's entries, as indexes into m_entries
  CListBox m_list;
};
