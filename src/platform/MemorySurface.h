#pragma once
// A drawing surface over a 4-bit image that it owns (see Dib4 for the layout), or over a
// rectangle of one it borrows. A fill or text colour selects the nearest colour-table entry in
// use, so text in a colour that is in the table (the grey bitmap's foreground, entry 0) lands
// exactly on that entry. The image's bits and colour table stay open for direct reads and writes
// through Bitmap().
#include <span>
#include <vector>

#include "platform/Dc.h"
#include "platform/Dib4.h"

namespace platform {

class MemorySurface final : public CDC {
 public:
  // Without an image: 0 x 0, drawing changes nothing.
  MemorySurface() = default;
  explicit MemorySurface(Dib4 image) : m_image(std::move(image)) {}
  // Draws on rectangle `window` of `image`, which must outlive the surface: coordinates count
  // from the rectangle's corner, and nothing lands outside it. Not a source for copies.
  MemorySurface(Dib4& image, const CRect& window) : m_pBorrowed(&image), m_window(window) {}
  // Makes a new image (see Dib4::Create); false leaves the surface without one.
  bool Create(int cx, int cy, std::span<const COLORREF> colors) {
    m_pBorrowed = nullptr;
    return m_image.Create(cx, cy, colors);
  }

  int Width() const override { return m_pBorrowed ? m_window.Width() : m_image.Width(); }
  int Height() const override { return m_pBorrowed ? m_window.Height() : m_image.Height(); }
  Dib4& Bitmap() { return m_pBorrowed ? *m_pBorrowed : m_image; }
  const Dib4& Bitmap() const { return m_pBorrowed ? *m_pBorrowed : m_image; }
  const Dib4* GetDib() const override {
    return !m_pBorrowed && m_image.Width() > 0 ? &m_image : nullptr;
  }

  // From now on the image pixels that text, fills and copies set are recorded in `ink`, as the
  // bounding rectangle (image coordinates) of all set since the recording began or since the
  // last StartInkRect(); null stops that. `ink` must outlive the recording.
  void RecordInk(std::vector<CRect>* ink) {
    m_pInk = ink;
    m_bNewInkRect = true;
  }
  // What is drawn next is recorded in a rectangle of its own.
  void StartInkRect() { m_bNewInkRect = true; }

 protected:
  void DoFillSolidRect(const CRect& rect, COLORREF color) override;
  bool DoExtTextOut(int x, int y, const char16_t* text, int count, const int* advances) override;
  bool DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) override;

 private:
  // Where the surface's point (0, 0) lies in the image, and the image pixels it may set.
  CPoint Origin() const;
  CRect Clip() const;
  void AddInk(const CRect& rect);

  Dib4 m_image;
  Dib4* m_pBorrowed = nullptr;
  CRect m_window;
  std::vector<CRect>* m_pInk = nullptr;  // borrowed
  bool m_bNewInkRect = true;
};

}  // namespace platform
