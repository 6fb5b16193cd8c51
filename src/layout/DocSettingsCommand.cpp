/*
 * Copies the page view's font and layout settings into a property sheet, runs it modally, and on
 * OK writes them back and lays the view out again.
 */
#include "layout/DocSettingsCommand.h"

#include "app/MainFrame.h"
#include "layout/MakimonoViewBase.h"
#include "layout/TanzakuPropSheet.h"

void RunDocSettingsCommand(CMainFrame& frame) {
  CMakimonoViewBase* view = frame.GetPageView();
  if (!view) return;
  // The page under the sheet is drawn again once the loop dispatches this.
  view->PostMessage(WM_PAINT);

  CTanzakuPropSheet sheet(u"文書設定");
  CPropFont& font = sheet.m_pageFont;
  font.m_nLineSpacing = view->m_nLineSpacing;
  font.m_nRubySize = view->m_nRubySize;
  font.m_nFontSize = view->m_nPitchFontSize;
  font.m_nRubyGap = view->m_nRubyGap;
  font.m_bShowRuby = view->m_bShowRuby;
  font.m_bBold = view->m_bBold;
  font.m_strFontFace = view->m_strFontFace;
  CPropDisp& disp = sheet.m_pageDisp;
  disp.m_nLayout = view->m_nLayout;
  disp.m_nDocType = view->m_nDocType;
  disp.m_nKinsokuArea = view->m_nKinsokuArea;

  // The pages hold copies, so any result but OK leaves the view's settings as they were.
  if (sheet.DoModal() != platform::IDOK) return;

  view->m_nLineSpacing = font.m_nLineSpacing;
  view->m_nRubySize = font.m_nRubySize;
  // One edited size, loaded from m_nPitchFontSize, goes to both fields, so OK makes them equal
  // even if they differed.
  view->m_nPitchFontSize = view->m_nFontSize = font.m_nFontSize;
  view->m_nRubyGap = font.m_nRubyGap;
  view->m_bShowRuby = font.m_bShowRuby;
  view->m_bBold = font.m_bBold;
  view->m_strFontFace = font.m_strFontFace;
  view->m_nLayout = disp.m_nLayout;
  view->m_nDocType = disp.m_nDocType;
  view->m_nKinsokuArea = disp.m_nKinsokuArea;
  // Last, once all the fields are set; it runs on OK even when no value changed.
  view->Relayout();
}
