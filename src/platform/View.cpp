/*
 * Unregisters a dying view from its document and paints through OnDraw.
 */
#include "platform/View.h"

#include "platform/Document.h"
#include "platform/WindowSurface.h"

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnPaint() {
  platform::WindowSurface surface(MutableFramebuffer());
  OnDraw(&surface);
}
