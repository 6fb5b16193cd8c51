/*
 * Posts the page's repaint before opening the modal dialog, whose loop then dispatches it.
 */
#include "app/StaleSettingsCommand.h"

#include "app/MainFrame.h"
#include "dialogs/StaleSettingsDlg.h"
#include "views/MakimonoViewBase.h"

void RunStaleSettingsCommand(CMainFrame& frame) {
  CStaleSettingsDlg dlg;
  if (CMakimonoViewBase* view = frame.GetPageView()) view->PostMessage(WM_PAINT);
  dlg.DoModal();
}
