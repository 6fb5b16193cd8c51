#pragma once
// The anti-aliased view's 2 x 2 reduction as it is defined, pixel by pixel through the image's
// own accessors: column by column, x outer and y inner, each result stored before the next pixel
// is read. Written apart from the view's reduction so that the tests can hold it to this order.
#include "platform/Dib4.h"

namespace testsupport {

// Page pixels x to x + cx - 1 by y to y + cy - 1 of the drawing area into the page image, whose
// row 0 is the image's row 2h - 1.
inline void ReduceColumnByColumn(platform::Dib4& image, int h, int x, int y, int cx, int cy) {
  for (int px = x; px < x + cx; ++px)
    for (int py = y; py < y + cy; ++py) {
      const int sum = image.GetPixel(2 * px, 2 * py) + image.GetPixel(2 * px + 1, 2 * py) +
                      image.GetPixel(2 * px, 2 * py + 1) + image.GetPixel(2 * px + 1, 2 * py + 1);
      image.SetPixel(px, 2 * h - 1 + py, sum / 4);
    }
}

}  // namespace testsupport
