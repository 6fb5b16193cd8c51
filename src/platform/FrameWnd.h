#pragma once
// The framework's frame window: the main window, holding the command bar and one view that
// fills its client area.
#include <memory>
#include <string>
#include <vector>

#include "platform/CommandBar.h"
#include "platform/View.h"

class CDocument;

namespace platform {
// The modifier keys held at a key message.
struct KeyModifiers {
  bool bShift = false;
  bool bCtrl = false;
  bool bAlt = false;
};
}  // namespace platform

class CFrameWnd : public CWnd {
 public:
  ~CFrameWnd() override;

  // Makes `view` the frame's child showing `pDoc`, created and given the host's initial size.
  BOOL CreateView(std::unique_ptr<CView> view, CDocument* pDoc);
  CView* GetActiveView() const { return m_pView.get(); }

  platform::CCommandBar& CommandBar() { return m_commandBar; }
  const platform::CCommandBar& CommandBar() const { return m_commandBar; }
  void LoadAccelTable(std::vector<platform::Accelerator> table) {
    m_accelerators = std::move(table);
  }
  const std::vector<platform::Accelerator>& Accelerators() const { return m_accelerators; }

  // The window class name: how a second copy of the program finds this window.
  static std::u16string GetClassName();
  static void SetClassName(std::u16string name);

  // Shown by the host, which then lays it out: the view takes the client area.
  void ShowWindow();
  void LayOut(int cxView, int cyView);

  // Input as the message loop delivers it; every host calls these, so a key or a tap means the
  // same in each. A key down runs the accelerator it matches, else reaches the view; TRUE when
  // either took it.
  BOOL DeliverKeyDown(UINT nChar, platform::KeyModifiers modifiers);
  // The stylus goes down on the view; it comes up on the window holding the capture, wherever
  // it is, else on the view.
  void DeliverLButtonDown(platform::CPoint point);
  void DeliverLButtonUp(platform::CPoint point);
  // What the message loop does when no input waits: the posted messages, then the view's paint.
  // `frame` may be null (no main window): the posted messages still run.
  static void Idle(CFrameWnd* frame);

  // Commands are routed to the view, then to the frame's own handlers, then to the application.
  BOOL OnCommand(UINT nID) final;
  // The frame's own handlers; TRUE when handled.
  virtual BOOL OnCmdMsg(UINT /*nID*/) { return FALSE; }

 protected:
  // The view goes with the frame, after the frame's own destruction handler.
  void OnPostDestroy() override;

 private:
  std::unique_ptr<CView> m_pView;
  platform::CCommandBar m_commandBar;
  std::vector<platform::Accelerator> m_accelerators;
};
