#pragma once
// A drawing surface over a 4-bit image that it owns (see Dib4 for the layout). A fill or text
// colour selects the nearest colour-table entry in use, so text in a colour that is in the table
// (the grey bitmap's foreground, entry 0) lands exactly on that entry. The image's bits and
// colour table stay open for direct reads and writes through Bitmap().
#include <span>

#include "platform/Dc.h"
#include "platform/Dib4.h"

namespace platform {

class MemorySurface final : public CDC {
 public:
  // Without an image: 0 x 0, drawing changes nothing.
  MemorySurface() = default;
  explicit MemorySurface(Dib4 image) : m_image(std::move(image)) {}
  // Makes a new image (see Dib4::Create); false leaves the surface without one.
  bool Create(int cx, int cy, std::span<const COLORREF> colors) {
    return m_image.Create(cx, cy, colors);
  }

  int Width() const override { return m_image.Width(); }
  int Height() const override { return m_image.Height(); }
  Dib4& Bitmap() { return m_image; }
  const Dib4& Bitmap() const { return m_image; }
  const Dib4* GetDib() const override { return m_image.Width() > 0 ? &m_image : nullptr; }

 protected:
  void DoFillSolidRect(const CRect& rect, COLORREF color) override;
  bool DoExtTextOut(int x, int y, const char16_t* text, int count, const int* advances) override;
  bool DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) override;

 private:
  Dib4 m_image;
};

}  // namespace platform
