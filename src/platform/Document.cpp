/*
 * Checks that a document's path can be opened, and sets a view's back pointer as the view is added
 * or removed.
 */
#include "platform/Document.h"

#include <algorithm>

#include "platform/File.h"
#include "platform/FrameworkText.h"
#include "platform/Host.h"
#include "platform/View.h"

BOOL CDocument::LoadDocument(const std::u16string& path) {
  if (!platform::File::OpenForReading(path)) {
    platform::AfxMessageBox(
        platform::GetFrameworkText(platform::FrameworkText::kFailedToOpenDocument));
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::AddView(CView* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  std::erase(m_views, view);
  // A view already attached to another document keeps that link.
  if (view->m_pDocument == this) view->m_pDocument = nullptr;
}
