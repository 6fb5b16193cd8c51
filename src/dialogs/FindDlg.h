#pragma once
// The search dialog: the text to find, at most 40 characters.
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
  }

  std::u16string m_strFindWhat;
};
