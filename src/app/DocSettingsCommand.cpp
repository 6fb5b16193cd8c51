#include "app/DocSettingsCommand.h"

#include "app/MainFrame.h"
#include "layout/MakimonoViewBase.h"
#include "layout/TanzakuPropSheet.h"

void RunDocSettingsCommand(CMainFrame& frame) {
  CMakimonoViewBase* view = frame.GetPageView();
  if (!view) return;
  // The page under the sheet is drawn again once the loop dispatches this.
  view->PostMessage(WM_PAINT);

  CTanzakuPropSheet sheet(u"文書設定");
  CopyDocSettings(*view, sheet.m_pageFont, DocSettingsGroup::Font);
  // The page shows the size the lines are pitched by.
  sheet.m_pageFont.m_nFontSize = view->m_nPitchFontSize;
  CopyDocSettings(*view, sheet.m_pageDisp, DocSettingsGroup::Display);

  if (sheet.DoModal() != platform::IDOK) return;

  CopyDocSettings(sheet.m_pageFont, *view, DocSettingsGroup::Font);
  CopyDocSettings(sheet.m_pageDisp, *view, DocSettingsGroup::Display);
  view->m_nPitchFontSize = view->m_nFontSize;
  view->Relayout();
}
