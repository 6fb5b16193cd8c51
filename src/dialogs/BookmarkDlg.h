#pragma once
// The bookmark list: one entry a bookmark, in text order, each saying its line, its page and
// the text there. OK or a double click goes to the entry chosen; 削除 takes the chosen one out.
#include <string>
#include <vector>

#include "dialogs/ChoiceListDlg.h"

class CBookmarkDlg : public CChoiceListDlg {
 public:
  explicit CBookmarkDlg(std::vector<std::u16string> entries);

  BOOL OnCommand(UINT nID, UINT nCode) override;

  // After the dialog, whichever way it ended: the entries taken out, as indexes into the list
  // given, in the order they were taken out of the list as it then stood.
  std::vector<int> m_deleted;
};
