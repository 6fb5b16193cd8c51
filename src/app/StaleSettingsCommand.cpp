#include "app/StaleSettingsCommand.h"

#include "app/MainFrame.h"
#include "dialogs/StaleSettingsDlg.h"
#include "layout/MakimonoViewBase.h"

void RunStaleSettingsCommand(CMainFrame& frame) {
  CStaleSettingsDlg dlg;
  if (CMakimonoViewBase* view = frame.GetPageView()) view->PostMessage(WM_PAINT);
  dlg.DoModal();
}
