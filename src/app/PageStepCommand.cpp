/*
 * Turns four step commands into calls on the page view, finishing the layout first.
 */
#include "app/PageStepCommand.h"

#include "app/MainFrame.h"
#include "resources/CommandTable.h"
#include "views/MakimonoViewBase.h"

BOOL RunPageStepCommand(CMainFrame& frame, UINT nID) {
  CMakimonoViewBase* view = frame.GetPageView();
  // Tested ahead of the switch because OnCmdMsg also passes bookmark and help IDs through here,
  // and those must not wait for the layout.
  const bool step = nID == resources::ID_PAGE_FORWARD || nID == resources::ID_PAGE_BACK ||
                    nID == resources::ID_LINE_FORWARD || nID == resources::ID_LINE_BACK;
  // A step may meet the end of the book: it waits for the whole table.
  if (view && step) view->FinishLayout();
  switch (nID) {
    case resources::ID_PAGE_FORWARD:
      // Without a view the command still counts as handled.
      if (view) view->PageForward();
      return TRUE;
    case resources::ID_PAGE_BACK:
      if (view) view->PageBack();
      return TRUE;
    case resources::ID_LINE_FORWARD:
      if (view) view->LineForward();
      return TRUE;
    case resources::ID_LINE_BACK:
      if (view) view->LineBack();
      return TRUE;
    default: return FALSE;
  }
}
