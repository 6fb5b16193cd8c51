/*
 * Keeps each window's creation state, framebuffers and invalid flags, and a queue of posted
 * messages shared by all windows. Invalidate only sets flags; UpdateWindow, called directly or
 * through a queued WM_PAINT, erases, paints and tells the host to show the result. The queue and
 * the capture hold plain pointers, so both closing and destroying a window remove it from them.
 */
#include "platform/Wnd.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/Host.h"

namespace {

struct PostedMessage {
  CWnd* pWnd;
  UINT message;
};

std::deque<PostedMessage> g_posted;
CWnd* g_capture = nullptr;

}  // namespace

short GetKeyState(int nVirtKey) {
  // The top bit makes the result negative: short(0x8000) is -32768.
  if (nVirtKey == VK_SHIFT && platform::CurrentHost().IsShiftDown()) return short(0x8000);
  return 0;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // A window that goes takes its timers, its posted messages and the capture with it.
  platform::CurrentHost().ForgetWindow(this);
  std::erase_if(g_posted, [this](const PostedMessage& m) { return m.pWnd == this; });
  if (g_capture == this) g_capture = nullptr;
}

BOOL CWnd::Create(CWnd* pParent) {
  m_pParent = pParent;
  // Set before OnCreate so that the handler already sees a created window; a result of -1 takes it
  // back without running OnDestroy.
  m_bCreated = true;
  if (OnCreate() == -1) {
    m_bCreated = false;
    return FALSE;
  }
  return TRUE;
}

void CWnd::DestroyWindow() {
  if (!m_bCreated) return;
  // Cleared first, so a DestroyWindow call made from within OnDestroy returns at once.
  m_bCreated = false;
  OnDestroy();
  // Purged after OnDestroy, to catch messages that handler posted as well.
  std::erase_if(g_posted, [this](const PostedMessage& m) { return m.pWnd == this; });
  if (g_capture == this) g_capture = nullptr;
  OnPostDestroy();
}

void CWnd::SetClientSize(int cx, int cy) {
  m_framebuffer.Create(std::max(cx, 0), std::max(cy, 0));
  // Dropped even when the size stays the same, so a picture prepared before the call cannot be
  // flipped in.
  m_backFramebuffer = {};
  Invalidate(TRUE);
  OnSize(SIZE_RESTORED, cx, cy);
}

void CWnd::OnSize(UINT, int, int) {}

void CWnd::Invalidate(BOOL bErase) {
  m_bInvalid = true;
  // An erase request sticks until Validate: a later Invalidate(FALSE) does not cancel it.
  m_bErase = m_bErase || bErase;
}

void CWnd::Validate() {
  m_bInvalid = false;
  m_bErase = false;
}

void CWnd::UpdateWindow() {
  if (!m_bInvalid) return;
  if (m_bErase) {
    platform::WindowSurface surface(m_framebuffer);
    OnEraseBkgnd(&surface);
  }
  // Comes before OnPaint so that an Invalidate made while painting survives for the next update.
  Validate();
  OnPaint();
  FramebufferChanged();
}

BOOL CWnd::OnEraseBkgnd(platform::CDC* pDC) {
  pDC->FillSolidRect(platform::CRect(0, 0, ClientWidth(), ClientHeight()),
                     platform::RGB(255, 255, 255));
  return TRUE;
}

platform::FrameImage& CWnd::BackFramebuffer() {
  if (!HasBackFramebuffer()) m_backFramebuffer.Create(ClientWidth(), ClientHeight());
  return m_backFramebuffer;
}

bool CWnd::HasBackFramebuffer() const {
  return m_backFramebuffer.Width() == ClientWidth() && m_backFramebuffer.Height() == ClientHeight();
}

void CWnd::FlipFramebuffers() {
  if (!HasBackFramebuffer()) return;
  // The two members trade contents, not places: a surface made earlier on m_framebuffer draws on
  // the newly shown picture afterwards.
  std::swap(m_framebuffer, m_backFramebuffer);
  FramebufferChanged();
}

void CWnd::PostMessage(UINT message) { g_posted.push_back({this, message}); }

void CWnd::ScrollWindow(int dx, int dy, const platform::CRect& clip) {
  const int w = ClientWidth();
  const int h = ClientHeight();
  const int left = std::max(clip.left, 0);
  const int top = std::max(clip.top, 0);
  const int right = std::min(clip.right, w);
  const int bottom = std::min(clip.bottom, h);
  if (left >= right || top >= bottom) return;
  // Keeps only columns whose source x - dx lies in the window. With width 100, dx 10 and a full
  // clip, columns 10 to 99 are filled from 0 to 89.
  const int x0 = std::max(left, dx);
  const int x1 = std::min(right, w + dx);
  if (x0 >= x1) return;
  // Rows run away from the direction of the move, so every row is read before it is written.
  const auto moveRow = [&](int y) {
    const int sy = y - dy;
    if (sy < 0 || sy >= h) return;
    std::memmove(m_framebuffer.Row(y) + x0, m_framebuffer.Row(sy) + (x0 - dx),
                 std::size_t(x1 - x0) * sizeof(std::uint32_t));
  };
  // Moving down by 1, row 5 takes row 4 before row 4 is itself replaced; the other order would
  // smear the top row downwards.
  if (dy > 0) {
    for (int y = bottom - 1; y >= top; --y) moveRow(y);
  } else {
    for (int y = top; y < bottom; ++y) moveRow(y);
  }
}

void CWnd::SetTimer(UINT nIDEvent, UINT nElapse) {
  platform::CurrentHost().SetTimer(this, nIDEvent, nElapse);
}
void CWnd::KillTimer(UINT nIDEvent) { platform::CurrentHost().KillTimer(this, nIDEvent); }

void CWnd::SetCapture() { g_capture = this; }
void CWnd::ReleaseCapture() { g_capture = nullptr; }
CWnd* CWnd::GetCapture() { return g_capture; }

void CWnd::FramebufferChanged() { platform::CurrentHost().FramebufferChanged(*this); }

namespace platform {

bool DispatchPostedMessages() {
  bool any = false;
  while (!g_posted.empty()) {
    // Copied and removed before the handler runs, since the handler may post messages or purge the
    // queue. Messages it posts are handled in this same loop.
    const PostedMessage m = g_posted.front();
    g_posted.pop_front();
    any = true;
    if (m.message == WM_PAINT) {
      m.pWnd->UpdateWindow();
    } else if (m.message == WM_CLOSE) {
      m.pWnd->DestroyWindow();
    }
  }
  return any;
}

}  // namespace platform
