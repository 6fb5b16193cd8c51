#pragma once
// A drawing surface over a window's 32-bit framebuffer (see FrameImage for the pixel format).
// It borrows the image, which must outlive it; the window owns its framebuffer and hands out a
// surface for each repaint or drawing step.
#include <optional>

#include "platform/CoverageBlend.h"
#include "platform/Dc.h"
#include "platform/FrameImage.h"

namespace platform {

class WindowSurface : public CDC {
 public:
  explicit WindowSurface(FrameImage& image) : m_image(image) {}

  int Width() const override { return m_image.Width(); }
  int Height() const override { return m_image.Height(); }
  const FrameImage* GetFrameImage() const override { return &m_image; }

 protected:
  void DoFillSolidRect(const CRect& rect, COLORREF color) override;
  bool DoExtTextOut(int x, int y, const char16_t* text, int count, const int* advances) override;
  bool DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) override;

 private:
  FrameImage& m_image;
  // Kept from one text output to the next while the text colour stays.
  std::optional<CoverageBlend> m_blend;
};

}  // namespace platform
