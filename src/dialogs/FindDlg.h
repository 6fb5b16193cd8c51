#pragma once
// The search dialog: the text to find, at most 40 characters, and whether readings are searched
// too.
#include <string>

#include "platform/Dialog.h"
#include "resources/DialogTemplates.h"

class CFindDlg : public CDialog {
 public:
  static constexpr int kMaxFindChars = 40;

  CFindDlg() : CDialog(resources::IDD_FIND) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, resources::IDC_FIND_TEXT, m_strFindWhat);
    DDV_MaxChars(pDX, m_strFindWhat, kMaxFindChars);
    DDX_Check(pDX, resources::IDC_FIND_READINGS, m_bFindReadings);
  }

  std::u16string m_strFindWhat;
  BOOL m_bFindReadings = TRUE;
};
