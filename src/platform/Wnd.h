#pragma once
// The framework's window. Every window keeps a retained framebuffer of its client area; hosts
// only show framebuffers. Messages arrive as calls of the handlers below, made by the host or
// by the framework.
#include <memory>

#include "platform/FrameImage.h"
#include "platform/Gdi.h"
#include "platform/Types.h"
#include "platform/WindowSurface.h"

// Virtual-key codes the reader uses.
enum VirtualKey : UINT {
  VK_BACK = 0x08,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_F1 = 0x70,
  VK_F6 = 0x75,
  VK_F11 = 0x7A,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_4 = 0xDB,
  VK_OEM_6 = 0xDD,
  VK_OEM_7 = 0xDE,
};
enum WindowMessage : UINT { WM_PAINT = 0x000F, WM_CLOSE = 0x0010 };
inline constexpr UINT SIZE_RESTORED = 0;

// Negative while the key is down, as the system reports it; only VK_SHIFT is tracked.
short GetKeyState(int nVirtKey);

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Creation: runs OnCreate; FALSE when it fails (the window is then not created).
  BOOL Create(CWnd* pParent);
  // Runs OnDestroy once, then OnPostDestroy; the object itself stays.
  void DestroyWindow();
  BOOL IsCreated() const { return m_bCreated; }
  CWnd* GetParent() const { return m_pParent; }

  // The client area takes this size: the framebuffer is made anew, erased and marked invalid,
  // then OnSize runs.
  void SetClientSize(int cx, int cy);
  int ClientWidth() const { return m_framebuffer.Width(); }
  int ClientHeight() const { return m_framebuffer.Height(); }
  // The framebuffer the host shows.
  const platform::FrameImage& Framebuffer() const { return m_framebuffer; }

  // Invalidation and painting. UpdateWindow paints at once when anything is invalid: it erases
  // through OnEraseBkgnd when asked to, runs OnPaint and marks the window valid.
  void Invalidate(BOOL bErase = TRUE);
  void Validate();
  bool IsInvalid() const { return m_bInvalid; }
  bool EraseRequested() const { return m_bErase; }
  void UpdateWindow();
  // Queues a message for the message loop: WM_PAINT paints then (if anything is invalid),
  // WM_CLOSE closes the window.
  void PostMessage(UINT message);

  // Every pixel inside `clip` takes the value the window had at (x - dx, y - dy) when that point
  // lies in the window; pixels without a source, and all outside `clip`, keep their value.
  void ScrollWindow(int dx, int dy, const platform::CRect& clip);

  // Timers through the host; OnTimer(id) on every tick.
  void SetTimer(UINT nIDEvent, UINT nElapse);
  void KillTimer(UINT nIDEvent);
  // The stylus capture: button-up reaches the capturing window.
  void SetCapture();
  static void ReleaseCapture();
  static CWnd* GetCapture();

  // Disabled while a modal dialog runs over it.
  void EnableWindow(BOOL bEnable) { m_bEnabled = bEnable; }
  BOOL IsWindowEnabled() const { return m_bEnabled; }

  // Message handlers. Defaults do nothing ("default processing").
  virtual int OnCreate() { return 0; }
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnDestroy() {}
  virtual void OnPaint() {}
  // Erases the client area before a paint that asked for it; the default fills it with the white
  // class brush. A window whose paint covers every pixel may return TRUE without filling.
  virtual BOOL OnEraseBkgnd(platform::CDC* pDC);
  virtual void OnKeyDown(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/) {}
  virtual void OnLButtonDown(UINT /*nFlags*/, platform::CPoint) {}
  virtual void OnLButtonUp(UINT /*nFlags*/, platform::CPoint) {}
  virtual void OnTimer(UINT /*nIDEvent*/) {}
  // A command (menu, toolbar, accelerator); TRUE when handled.
  virtual BOOL OnCommand(UINT /*nID*/) { return FALSE; }

  // The framebuffer changed outside painting; the host shows it again.
  void FramebufferChanged();

 protected:
  // After OnDestroy: the framework's last call for the window.
  virtual void OnPostDestroy() {}
  platform::FrameImage& MutableFramebuffer() { return m_framebuffer; }
  // A second framebuffer the host does not show, for a window that prepares its next picture
  // ahead: made at the client size on first use (contents unspecified), dropped by a new size.
  platform::FrameImage& BackFramebuffer();
  bool HasBackFramebuffer() const;
  // Shows the back framebuffer at once, without copying, and the one shown becomes the back one;
  // nothing without a back framebuffer of the client size.
  void FlipFramebuffers();

 private:
  friend class CClientDC;
  platform::FrameImage m_framebuffer;
  platform::FrameImage m_backFramebuffer;
  CWnd* m_pParent = nullptr;  // borrowed
  bool m_bCreated = false;
  bool m_bInvalid = false;
  bool m_bErase = false;
  BOOL m_bEnabled = TRUE;
};

// A drawing surface over a window's framebuffer for drawing outside painting (GetDC/ReleaseDC);
// the host is told of the change when it goes.
class CClientDC : public platform::WindowSurface {
 public:
  explicit CClientDC(CWnd* pWnd) : WindowSurface(pWnd->m_framebuffer), m_pWnd(pWnd) {}
  ~CClientDC() override { m_pWnd->FramebufferChanged(); }

 private:
  CWnd* m_pWnd;
};

namespace platform {
// The message loop's posted messages; hosts call this when idle. Returns whether any ran.
bool DispatchPostedMessages();
}  // namespace platform
