#include "app/MainFrame.h"

#include "app/AppSettingsCommand.h"
#include "app/BookmarkCommand.h"
#include "app/ContentsCommand.h"
#include "app/DocSettingsCommand.h"
#include "app/EditorLaunch.h"
#include "app/HelpCommand.h"
#include "app/PageStepCommand.h"
#include "app/StaleSettingsCommand.h"
#include "app/ZoomCommand.h"
#include "dialogs/FindDlg.h"
#include "dialogs/JumpDlg.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/WinApp.h"
#include "resources/CommandTable.h"
#include "views/MakimonoViewBase.h"

namespace {
constexpr int kNarrowScreen = 240;  // a screen this wide has no room for toolbar buttons
}

int CMainFrame::OnCreate() {
  if (CFrameWnd::OnCreate() == -1) return -1;
  CommandBar().InsertMenuBar(resources::MainMenu());
  LoadAccelTable(resources::MainAccelerators());
  if (platform::CurrentHost().ScreenWidth() != kNarrowScreen) {
    // Buttons are added only once their bitmap is in; failure of either ends creation with -1.
    if (!CommandBar().AddBitmap(resources::IDR_MAINFRAME, resources::kToolbarImages) ||
        !CommandBar().AddButtons(resources::MainToolbar()))
      return -1;
  }
  if (!CommandBar().AddAdornments()) return -1;

  // Fills this frame's AppSettings base, from which GetDisplaySettings takes its values.
  settings::ReadAppSettingsAtStart(*this);

  // A second copy reads this name back and hands over its file only when it equals the guard's
  // socket path.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(u"Tanzaku", u"WndClass", GetClassName());
  return 0;
}

// The handheld showed its system task bar again here; a desktop has none to bring back.
void CMainFrame::OnDestroy() {
  // Must exist before the base call, so that writes made during destruction join the group.
  m_pClosingWrites = std::make_unique<platform::RegGroup>();
  CFrameWnd::OnDestroy();
}

void CMainFrame::OnPostDestroy() {
  CWinApp* app = AfxGetApp();
  const bool mainWindow = app && app->m_pMainWnd == this;
  if (CView* view = GetActiveView()) view->DestroyWindow();  // it stores its document's settings
  if (mainWindow) app->SaveRecentFileList();
  m_pClosingWrites.reset();
  // Changes a lock still keeps are told of while the window can still show it, and before the
  // frame ends the run: under Qt a message box opened after the quit would close at once.
  if (mainWindow) platform::Registry::WriteKeptBeforeClosing();
  CFrameWnd::OnPostDestroy();
}

CMakimonoViewBase* CMainFrame::GetPageView() const {
  // Null when there is no active view or it is of another kind, so callers must check.
  return dynamic_cast<CMakimonoViewBase*>(GetActiveView());
}

void CMainFrame::PostPaintToView() {
  if (CMakimonoViewBase* view = GetPageView()) view->PostMessage(WM_PAINT);
}

BOOL CMainFrame::OnCmdMsg(UINT nID) {
  switch (nID) {
    case resources::ID_EDIT_FIND: OnFind(); return TRUE;
    case resources::ID_JUMP_FIRST: OnJumpFirst(); return TRUE;
    case resources::ID_JUMP_LINE: OnJump(); return TRUE;
    case resources::ID_CONTENTS: RunContentsCommand(*this); return TRUE;
    case resources::ID_DOC_SETTINGS: OnDocSettings(); return TRUE;
    case resources::ID_DELETE_SETTINGS: OnDeleteSettings(); return TRUE;
    case resources::ID_EDITOR: OnEditor(); return TRUE;
    case resources::ID_APP_SETTINGS: OnAppSettings(); return TRUE;
    case resources::ID_FULL_SCREEN: platform::CurrentHost().ToggleFullScreen(); return TRUE;
    default:
      return RunZoomCommand(*this, nID) || RunPageStepCommand(*this, nID) ||
             RunBookmarkCommand(*this, nID) || RunHelpCommand(nID);
  }
}

void CMainFrame::OnFind() {
  PostPaintToView();
  CFindDlg dlg;
  dlg.m_strFindWhat = m_strFindWhat;
  dlg.m_bFindReadings = m_bFindReadings;
  if (dlg.DoModal() != platform::IDOK) return;
  if (dlg.m_strFindWhat != m_strFindWhat || dlg.m_bFindReadings != m_bFindReadings)
    m_nFindStart = 0;
  m_strFindWhat = dlg.m_strFindWhat;
  m_bFindReadings = dlg.m_bFindReadings;
  CMakimonoViewBase* view = GetPageView();
  if (!view) return;
  // An index into another document's text would skip what this one shows.
  const CMakimonoDoc* doc = view->GetDocument();
  const std::u16string path = doc ? doc->m_strFilePath : std::u16string();
  if (path != m_strFindPath) m_nFindStart = 0;
  m_strFindPath = path;
  m_nFindStart = view->Find(m_strFindWhat, m_nFindStart, m_bFindReadings != FALSE);
}

void CMainFrame::OnJumpFirst() {
  if (CMakimonoViewBase* view = GetPageView()) view->JumpToLine(0);
}

// Entering 12 jumps to index 11; 0, which the dialog starts with, and negative numbers go to index
// 0.
void CMainFrame::OnJump() {
  PostPaintToView();
  CJumpDlg dlg;
  dlg.m_nLine = 0;
  if (dlg.DoModal() != platform::IDOK) return;
  // The number entered is the one the position display shows, which counts from 1.
  if (CMakimonoViewBase* view = GetPageView())
    view->JumpToLine(dlg.m_nLine > 0 ? dlg.m_nLine - 1 : 0);
}
void CMainFrame::OnDocSettings() { RunDocSettingsCommand(*this); }
void CMainFrame::OnDeleteSettings() { RunStaleSettingsCommand(*this); }
void CMainFrame::OnEditor() {
  const CMakimonoViewBase* view = GetPageView();
  const CMakimonoDoc* doc = view ? view->GetDocument() : nullptr;
  // The command that comes back is passed in again at the next launch; without a document the path
  // is empty.
  m_strEditorCommand = LaunchEditor(m_strEditorCommand, doc ? doc->m_strFilePath : std::u16string(),
                                    view ? view->GetTopTextLine() : 0);
}
void CMainFrame::OnAppSettings() { RunAppSettingsCommand(*this); }
