#pragma once
// The stale-settings cleanup dialog: lists the stored document records whose file is gone and,
// on OK, deletes every one listed.
#include <string>
#include <string_view>

#include "platform/DialogControls.h"

class CStaleSettingsDlg : public CDialog {
 public:
  CStaleSettingsDlg();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(UINT nID, UINT nCode) override;
  // Shows the chosen entry whole, for paths too long for the list.
  void OnDblClkList();

  // Settings of the application that share the key with the records, and "Default", never
  // written but kept out all the same.
  static bool IsReservedName(std::u16string_view name);

  CListBox m_listStale;
};
