/*
 * Fills the two combo boxes and carries the dialog's values between its controls and the inherited
 * AppSettings members. The base OnInitDialog call must come first, since the boxes are bound
 * through DoDataExchange before entries can be added. The two colours take a path of their own,
 * through OnColorButton's nested dialog.
 */
#include "dialogs/AppSettingsDlg.h"

#include "dialogs/ColorSettingsDlg.h"
#include "resources/DialogTemplates.h"

namespace res = resources;

CAppSettingsDlg::CAppSettingsDlg() : CDialog(res::IDD_APP_SETTINGS) {}

BOOL CAppSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (std::u16string_view label : kPageViewLabels) m_comboPageView.AddString(label);
  // Selected by hand because the box was still empty when the exchange ran; a stored 1 shows the
  // second label.
  m_comboPageView.SetCurSel(m_bAntiAlias);
  m_comboPositionDisplay.AddString(u"行数");
  m_comboPositionDisplay.AddString(u"ページ数");
  m_comboPositionDisplay.AddString(u"パーセント");
  m_comboPositionDisplay.SetCurSel(m_nPositionDisplay);
  return TRUE;
}

void CAppSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, res::IDC_EDITOR_COMMAND, m_strEditorCommand);
  // Each check comes straight after the exchange of the value it limits, so a failure points at
  // that control.
  DDV_MaxChars(pDX, m_strEditorCommand, kMaxEditorCommandChars);
  DDX_Check(pDX, res::IDC_BOOT_RESUME, m_bBootResume);
  DDX_Control(pDX, res::IDC_ANTI_ALIAS, m_comboPageView);
  DDX_CBIndex(pDX, res::IDC_ANTI_ALIAS, m_bAntiAlias);
  DDX_Check(pDX, res::IDC_OVERLAP, m_nOverlap);
  DDX_Check(pDX, res::IDC_FOLLOW_PALETTE, m_bFollowPalette);
  DDX_Text(pDX, res::IDC_PAGE_MARGIN, m_nPageMargin);
  DDV_MinMaxInt(pDX, m_nPageMargin, settings::kPageMargin.range.low,
                settings::kPageMargin.range.high);
  DDX_Check(pDX, res::IDC_AUTO_TATE_CHU_YOKO, m_bAutoTateChuYoko);
  DDX_Text(pDX, res::IDC_MAX_LINE_CHARS, m_nMaxLineChars);
  DDV_MinMaxInt(pDX, m_nMaxLineChars, settings::kMaxLineChars.range.low,
                settings::kMaxLineChars.range.high);
  DDX_Check(pDX, res::IDC_TWO_PAGE_SPREAD, m_bTwoPageSpread);
  DDX_Control(pDX, res::IDC_POSITION_DISPLAY, m_comboPositionDisplay);
  DDX_CBIndex(pDX, res::IDC_POSITION_DISPLAY, m_nPositionDisplay);
  DDX_Check(pDX, res::IDC_PROGRESS_LINE, m_bProgressLine);
}

BOOL CAppSettingsDlg::OnCommand(UINT nID, UINT nCode) {
  if (nID == res::IDC_COLOR_BUTTON && nCode == platform::BN_CLICKED) {
    OnColorButton();
    return TRUE;
  }
  return CDialog::OnCommand(nID, nCode);
}

void CAppSettingsDlg::OnColorButton() {
  CColorSettingsDlg dlg;
  dlg.SetColors(m_clrFore, m_clrBack);
  // Leaving by anything but OK keeps both colours; after OK they change in the members at once,
  // whatever ends this dialog later.
  if (dlg.DoModal() != platform::IDOK) return;
  m_clrFore = dlg.GetForeColor();
  m_clrBack = dlg.GetBackColor();
}
