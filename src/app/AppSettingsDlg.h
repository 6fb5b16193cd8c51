#pragma once
// The application settings dialog: the editor's command-line template, reopening at start,
// anti-aliasing, the page overlap, and (through the colour dialog) the two colours.
#include <string>

#include "platform/Dialog.h"
#include "platform/Gdi.h"

class CAppSettingsDlg : public CDialog {
 public:
  static constexpr int kMaxEditorCommandChars = 128;

  CAppSettingsDlg();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT nID, UINT nCode) override;
  // The colour button: the colour dialog on the two colours; they change only on its OK.
  void OnColorButton();

  std::u16string m_strEditorCommand;
  BOOL m_bBootResume = FALSE;
  BOOL m_bAntiAlias = FALSE;
  BOOL m_bOverlap = FALSE;
  platform::COLORREF m_clrFore = platform::RGB(0, 0, 0);
  platform::COLORREF m_clrBack = platform::RGB(255, 255, 255);
};
