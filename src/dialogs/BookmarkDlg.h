#pragma once
// The bookmark list: one entry a bookmark, in text order, each saying its line, its page and
// the text there. OK or a double click goes to the entry chosen; 削除 takes the chosen one out.
#include <string>
#include <vector>

#include "platform/DialogControls.h"

class CBookmarkDlg : public CDialog {
 public:
  explicit CBookmarkDlg(std::vector<std::u16string> entries);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(UINT nID, UINT nCode) override;

  // After the dialog, whichever way it ended: the entries taken out, as indexes into the list
  // given, in the order they were taken out of the list as it then stood.
  std::vector<int> m_deleted;
  // After OK: the entry chosen, as an index into the list given; -1 when none was chosen.
  int m_nChosen = -1;

 private:
  void OnDelete();

  std::vector<std::u16string> m_entries;
  std::vector<int> m_shown;  // the list's entries, as indexes into m_entries
  CListBox m_listMarks;
};
