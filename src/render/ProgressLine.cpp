/*
 * Cuts the progress rectangle down to the area being drawn, at window scale, and fills what is
 * left at the style's scale, either on a band's surface or on a whole-page one.
 */
#include "render/ProgressLine.h"

#include <algorithm>

#include "platform/Dc.h"
#include "render/BandSurface.h"

namespace render {
namespace {

platform::CRect ShownPart(const PageDescription& page, const platform::CRect& band) {
  if (!page.readFraction) return {};
  const platform::CRect r = page.geometry.ProgressRect(*page.readFraction);
  // An area that misses the line gives an empty rectangle: a line from 298 to 300 down and a band
  // from 0 to 100 give top 298 and bottom 100, and the callers then draw nothing.
  return {std::max(r.left, band.left), std::max(r.top, band.top), std::min(r.right, band.right),
          std::min(r.bottom, band.bottom)};
}

}  // namespace

void DrawProgressLine(const PageDescription& page, BandSurface& surface,
                      const platform::CRect& band) {
  const platform::CRect r = ShownPart(page, band);
  if (r.IsRectEmpty()) return;
  const int s = page.style.scale;
  const platform::CPoint from = surface.Local(s * r.left, s * r.top);
  surface.StartInkRect();
  surface.Surface().FillSolidRect(
      platform::CRect(from.x, from.y, from.x + s * r.Width(), from.y + s * r.Height()),
      page.style.fore);
}

void DrawProgressLine(const PageDescription& page, platform::CDC& dc) {
  const platform::CRect r =
      ShownPart(page, {0, 0, page.geometry.cxClient, page.geometry.cyClient});
  if (r.IsRectEmpty()) return;
  const int s = page.style.scale;
  // The surface starts at the page's corner, so scaling is enough: 10 to 110 becomes 20 to 220 at
  // scale 2.
  dc.FillSolidRect(platform::CRect(s * r.left, s * r.top, s * r.right, s * r.bottom),
                   page.style.fore);
}

}  // namespace render
