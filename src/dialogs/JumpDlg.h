#pragma once
// The jump dialog: a display-line number, any integer.
#include "platform/Dialog.h"
#include "resources/DialogTemplates.h"

class CJumpDlg : public CDialog {
 public:
  CJumpDlg() : CDialog(resources::IDD_JUMP) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, resources::IDC_JUMP_LINE, m_nLine);
  }

  int m_nLine = 0;
};
