#pragma once
// The colour dialog: three sliders each for the text and the background colour, with both
// colours shown beside them while the sliders move, and buttons that set all six to a preset.
#include <cstdint>

#include "document/ColorPresets.h"
#include "platform/DialogControls.h"
#include "platform/Gdi.h"

class CColorSettingsDlg : public CDialog {
 public:
  CColorSettingsDlg();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnHScroll(UINT nID) override;
  BOOL OnCommand(UINT nID, UINT nCode) override;
  // The preset's colours into the channels and the sliders.
  void ApplyPreset(const ColorPreset& preset);
  void OnPaint(platform::CDC* pDC) override;

  // The channels as colours, and the channels set from colours (the top byte is dropped).
  platform::COLORREF GetForeColor() const {
    return platform::RGB(m_nForeRed, m_nForeGreen, m_nForeBlue);
  }
  platform::COLORREF GetBackColor() const {
    return platform::RGB(m_nBackRed, m_nBackGreen, m_nBackBlue);
  }
  void SetColors(platform::COLORREF clrFore, platform::COLORREF clrBack);

  std::uint8_t m_nForeRed = 0;
  std::uint8_t m_nForeGreen = 0;
  std::uint8_t m_nForeBlue = 0;
  std::uint8_t m_nBackRed = 255;
  std::uint8_t m_nBackGreen = 255;
  std::uint8_t m_nBackBlue = 255;

  CSliderCtrl m_sliderForeRed;
  CSliderCtrl m_sliderForeGreen;
  CSliderCtrl m_sliderForeBlue;
  CSliderCtrl m_sliderBackRed;
  CSliderCtrl m_sliderBackGreen;
  CSliderCtrl m_sliderBackBlue;

  // Hidden placeholders: their rectangles are where the colours are painted.
  CStatic m_wndForeSwatch;
  CStatic m_wndBackSwatch;

 private:
  struct Channel {
    CSliderCtrl* slider;
    std::uint8_t* value;
  };
  // Slider and channel pairs, in the order of the fields.
  Channel ChannelAt(int i);
  static constexpr int kChannels = 6;
};
