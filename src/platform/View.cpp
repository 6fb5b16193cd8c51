#include "platform/View.h"

#include "platform/Document.h"

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}
