#pragma once
// Drawing confined to one rectangle of a surface. Lines drawn through it may reach past the
// rectangle; whatever falls outside is dropped instead of landing on the neighbouring band.
#include <memory>
#include <vector>

#include "platform/Dc.h"
#include "platform/FrameImage.h"
#include "platform/Gdi.h"

namespace render {

class BandSurface {
 public:
  // A surface of the band's size, of the target's kind and colours, filled with `background`,
  // or on a 4-bit target with colour-table entry `backgroundIndex`. A 4-bit image is drawn on in
  // place, the band filled at once, and when `stale` is given only its rectangles: the rest of
  // the band holds the background already. A window gets a scratch image that CopyTo puts in.
  BandSurface(platform::CDC& target, const platform::CRect& band, platform::COLORREF background,
              int backgroundIndex = 0, const std::vector<platform::CRect>* stale = nullptr);

  platform::CDC& Surface() { return *m_pSurface; }
  // Where point (x, y) of the target lies on the band's surface.
  platform::CPoint Local(int x, int y) const { return {x - m_band.left, y - m_band.top}; }
  // Adds to `ink` the target rectangles drawn on from now; false, recording nothing, unless the
  // band is drawn in place.
  bool RecordInk(std::vector<platform::CRect>* ink);
  // The ink drawn next, one line's, goes in a rectangle of its own.
  void StartInkRect();
  // Puts the band into the target.
  void CopyTo(platform::CDC& target) const;

 private:
  platform::CRect m_band;
  bool m_bInPlace = false;
  platform::FrameImage m_frame;  // the scratch pixels for a window target
  std::unique_ptr<platform::CDC> m_pSurface;
};

}  // namespace render
