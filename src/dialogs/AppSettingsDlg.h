#pragma once
// The application settings dialog: the editor's command-line template, reopening at start,
// the page view (direct, anti-aliased or smooth), the page overlap, (through the colour dialog) the
// two colours, whether the page follows the desktop's palette instead of them, the page margin,
// and whether two-digit numbers stand upright in vertical writing; the measure, two-page spreads,
// the position display's form and the progress line.
#include <string>
#include <string_view>

#include "document/SettingsStore.h"
#include "platform/Dialog.h"
#include "platform/DialogControls.h"

// The values it edits are its settings::AppSettings, copied in and out by the command.
class CAppSettingsDlg : public CDialog, public settings::AppSettings {
 public:
  static constexpr int kMaxEditorCommandChars = settings::kEditorCommand.range.high;
  // The page views, by their "AntiAlias" value.
  static constexpr std::u16string_view kPageViewLabels[] = {u"直接描画", u"アンチエイリアス",
                                                            u"スムーズ"};

  CAppSettingsDlg();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT nID, UINT nCode) override;
  // The colour button: the colour dialog on the two colours; they change only on its OK.
  void OnColorButton();

 private:
  CComboBox m_comboPageView;         // its entry's index is the stored view
  CComboBox m_comboPositionDisplay;  // its entry's index is the stored value
};
