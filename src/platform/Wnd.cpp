#include "platform/Wnd.h"

void CWnd::OnSize(UINT, int cx, int cy) {
  m_cxWindow = cx;
  m_cyWindow = cy;
}

void CWnd::Invalidate(BOOL bErase) {
  m_bInvalid = true;
  m_bErase = m_bErase || bErase;
}

void CWnd::Validate() {
  m_bInvalid = false;
  m_bErase = false;
}
