#pragma once
// The framework's view: a window that shows one document.
#include "platform/Wnd.h"

class CDocument;

class CView : public CWnd {
 public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }

 protected:
  // The drawing function; views that paint through other means leave it empty.
  virtual void OnDraw() {}

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;  // borrowed: the document outlives its views
};
