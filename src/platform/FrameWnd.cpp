/*
 * Passes the host's input, layout and idle calls to the frame's one view. A key is tried as an
 * accelerator first; the resulting command is offered to the view, then the frame, then the
 * application, until one takes it. Destroying the frame destroys the view's window and, for the
 * main window, asks the host to quit.
 */
#include "platform/FrameWnd.h"

#include "platform/Document.h"
#include "platform/Host.h"
#include "platform/WinApp.h"

namespace {
std::u16string g_className;
}

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::CreateView(std::unique_ptr<CView> view, CDocument* pDoc) {
  // The document holds the view's raw pointer before Create runs, so a failure must remove it
  // again: `view` is deleted on return.
  if (pDoc) pDoc->AddView(view.get());
  if (!view->Create(this)) {
    if (pDoc) pDoc->RemoveView(view.get());
    return FALSE;
  }
  m_pView = std::move(view);
  const platform::Host& host = platform::CurrentHost();
  m_pView->SetClientSize(host.InitialViewWidth(), host.InitialViewHeight());
  return TRUE;
}

std::u16string CFrameWnd::GetClassName() { return g_className; }
void CFrameWnd::SetClassName(std::u16string name) { g_className = std::move(name); }

void CFrameWnd::ShowWindow() { platform::CurrentHost().ShowMainWindow(*this); }

void CFrameWnd::LayOut(int cxView, int cyView) {
  if (m_pView) m_pView->SetClientSize(cxView, cyView);
}

BOOL CFrameWnd::DeliverKeyDown(UINT nChar, platform::KeyModifiers modifiers) {
  // Accelerators come first, as the message loop translates them before the view sees a key.
  const UINT command = platform::TranslateAccelerator(m_accelerators, nChar, modifiers.bCtrl,
                                                      modifiers.bShift, modifiers.bAlt);
  // A matched accelerator uses up the key even if nothing handles its command.
  if (command != 0) {
    OnCommand(command);
    return TRUE;
  }
  if (!m_pView || !m_pView->IsCreated()) return FALSE;
  m_pView->OnKeyDown(nChar, 1, 0);
  return TRUE;
}

void CFrameWnd::DeliverLButtonDown(platform::CPoint point) {
  if (m_pView && m_pView->IsCreated()) m_pView->OnLButtonDown(0, point);
}

void CFrameWnd::DeliverLButtonUp(platform::CPoint point) {
  // The window holding the capture gets the release in place of the view.
  CWnd* target = CWnd::GetCapture() ? CWnd::GetCapture() : m_pView.get();
  if (target && target->IsCreated()) target->OnLButtonUp(0, point);
}

void CFrameWnd::Idle(CFrameWnd* frame) {
  platform::DispatchPostedMessages();
  // A posted close may have taken the view with its frame.
  CView* view = frame ? frame->GetActiveView() : nullptr;
  if (view && view->IsCreated()) view->UpdateWindow();
}

BOOL CFrameWnd::OnCommand(UINT nID) {
  if (m_pView && m_pView->OnCommand(nID)) return TRUE;
  if (OnCmdMsg(nID)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID);
}

void CFrameWnd::OnPostDestroy() {
  // m_pView stays set afterwards, so the input methods check IsCreated as well as the pointer.
  if (m_pView) m_pView->DestroyWindow();
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    platform::CurrentHost().PostQuit(0);
  }
}
