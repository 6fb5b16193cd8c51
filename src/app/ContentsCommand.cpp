/*
 * Finishes the layout, offers the book's headings in a modal dialog and jumps the page view to the
 * chosen one's line; without a view or headings it shows a message instead.
 */
#include "app/ContentsCommand.h"

#include "app/MainFrame.h"
#include "dialogs/ContentsDlg.h"
#include "platform/Host.h"
#include "views/MakimonoViewBase.h"

namespace {
constexpr std::u16string_view kNoHeadingsText = u"この文書には見出しがありません";
}

void RunContentsCommand(CMainFrame& frame) {
  CMakimonoViewBase* view = frame.GetPageView();
  if (view) view->FinishLayout();  // the headings come with the whole table
  if (!view || view->AozoraData().headings.empty()) {
    platform::AfxMessageBox(kNoHeadingsText, platform::MB_OK);
    return;
  }
  view->PostMessage(WM_PAINT);
  CContentsDlg dlg(view->AozoraData().headings);
  // A negative line means that no heading was chosen, even on OK.
  if (dlg.DoModal() != platform::IDOK || dlg.m_nChosenLine < 0) return;
  view->JumpToLine(dlg.m_nChosenLine);
}
