#pragma once
// The framework's view: a window that shows one document.
#include "platform/Wnd.h"

class CDocument;
namespace platform {
class CDC;
}

class CView : public CWnd {
 public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }

  // Painting draws the view with OnDraw onto the window's framebuffer.
  void OnPaint() override;
  // The drawing function: paints the view onto the window's surface.
  virtual void OnDraw(platform::CDC*) {}
  // The view is laid out and drawn for a client of cx x cy at the host's device ratio: a size
  // change to it would only do that work again.
  virtual bool LaidOutFor(int cx, int cy) const {
    (void)cx;
    (void)cy;
    return false;
  }

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;  // borrowed: the document outlives its views
};
