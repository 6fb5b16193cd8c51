/*
 * Edits two colours as six byte channels, each paired with a slider by ChannelAt so that loops can
 * treat them alike. SetColors before the run loads the channels, OnInitDialog puts them on the
 * sliders, and slider moves or a preset write back to them. Both kinds of change invalidate the
 * window, and OnPaint fills the swatches from the channels.
 */
#include "dialogs/ColorSettingsDlg.h"

#include <algorithm>

#include "platform/Dc.h"
#include "resources/DialogTemplates.h"

namespace res = resources;

CColorSettingsDlg::CColorSettingsDlg() : CDialog(res::IDD_COLOR_SETTINGS) {}

void CColorSettingsDlg::SetColors(platform::COLORREF clrFore, platform::COLORREF clrBack) {
  m_nForeRed = platform::GetRValue(clrFore);
  m_nForeGreen = platform::GetGValue(clrFore);
  m_nForeBlue = platform::GetBValue(clrFore);
  m_nBackRed = platform::GetRValue(clrBack);
  m_nBackGreen = platform::GetGValue(clrBack);
  m_nBackBlue = platform::GetBValue(clrBack);
}

// Returns pointers into this dialog, so writing through a pair changes the field itself. An index
// outside 0 to 4 gives the blue background channel; callers stay below kChannels.
CColorSettingsDlg::Channel CColorSettingsDlg::ChannelAt(int i) {
  switch (i) {
    case 0: return {&m_sliderForeRed, &m_nForeRed};
    case 1: return {&m_sliderForeGreen, &m_nForeGreen};
    case 2: return {&m_sliderForeBlue, &m_nForeBlue};
    case 3: return {&m_sliderBackRed, &m_nBackRed};
    case 4: return {&m_sliderBackGreen, &m_nBackGreen};
    default: return {&m_sliderBackBlue, &m_nBackBlue};
  }
}

// Only controls are bound here: the channels change as the sliders move, not on OK, so a caller
// must check how the dialog ended before taking the colours.
void CColorSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, res::IDC_FORE_RED, m_sliderForeRed);
  DDX_Control(pDX, res::IDC_FORE_GREEN, m_sliderForeGreen);
  DDX_Control(pDX, res::IDC_FORE_BLUE, m_sliderForeBlue);
  DDX_Control(pDX, res::IDC_BACK_RED, m_sliderBackRed);
  DDX_Control(pDX, res::IDC_BACK_GREEN, m_sliderBackGreen);
  DDX_Control(pDX, res::IDC_BACK_BLUE, m_sliderBackBlue);
  DDX_Control(pDX, res::IDC_FORE_SWATCH, m_wndForeSwatch);
  DDX_Control(pDX, res::IDC_BACK_SWATCH, m_wndBackSwatch);
}

BOOL CColorSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < kChannels; ++i) {
    const Channel channel = ChannelAt(i);
    channel.slider->SetRange(0, 255, FALSE);
    channel.slider->SetPos(*channel.value);
  }
  // The swatches are painted, not drawn by controls: ask for a paint once the dialog shows.
  PostMessage(WM_PAINT);
  return TRUE;
}

void CColorSettingsDlg::OnHScroll(UINT nID) {
  for (int i = 0; i < kChannels; ++i) {
    const Channel channel = ChannelAt(i);
    // The clamp keeps the cast to a byte from wrapping: 256 would otherwise become 0.
    if (channel.slider->GetDlgCtrlID() == nID && channel.slider->IsAttached()) {
      *channel.value = std::uint8_t(std::clamp(channel.slider->GetPos(), 0, 255));
    }
  }
  Invalidate(TRUE);
  CDialog::OnHScroll(nID);
}

BOOL CColorSettingsDlg::OnCommand(UINT nID, UINT nCode) {
  const ColorPreset* preset = nullptr;
  if (nID == res::IDC_PRESET_WHITE) preset = &kWhitePreset;
  if (nID == res::IDC_PRESET_SEPIA) preset = &kSepiaPreset;
  if (nID == res::IDC_PRESET_DARK) preset = &kDarkPreset;
  if (preset && nCode == platform::BN_CLICKED) {
    ApplyPreset(*preset);
    return TRUE;
  }
  return CDialog::OnCommand(nID, nCode);
}

void CColorSettingsDlg::ApplyPreset(const ColorPreset& preset) {
  // The channels come first because the sliders are then set from them; without attached sliders
  // the colours still change.
  SetColors(preset.clrFore, preset.clrBack);
  for (int i = 0; i < kChannels; ++i) {
    const Channel channel = ChannelAt(i);
    if (channel.slider->IsAttached()) channel.slider->SetPos(*channel.value);
  }
  Invalidate(TRUE);
}

void CColorSettingsDlg::OnPaint(platform::CDC* pDC) {
  if (!pDC) return;
  pDC->FillSolidRect(m_wndForeSwatch.GetRectInParent(), GetForeColor());
  pDC->FillSolidRect(m_wndBackSwatch.GetRectInParent(), GetBackColor());
}
