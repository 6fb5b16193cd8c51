/*
 * Builds fonts and white images for the drawing tests and turns a finished image into the set of
 * its inked pixels, which tests can count or compare.
 */
#pragma once
// Small helpers shared by the drawing tests.
#include <set>
#include <string_view>
#include <utility>

#include "platform/Font.h"
#include "platform/FrameImage.h"
#include "platform/Gdi.h"

namespace drawingtest {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// An unusable request gives back an empty font and no error, because the result of
// CreateFontIndirect is dropped; callers check IsEmpty.
inline platform::CFont MakeFont(int height, int escapement = 0, int weight = platform::FW_NORMAL,
                                std::u16string_view face = u"") {
  platform::LOGFONT request;
  request.lfHeight = height;
  request.lfEscapement = escapement;
  request.lfWeight = weight;
  request.lfCharSet = platform::DEFAULT_CHARSET;
  request.lfPitchAndFamily = 4;
  platform::SetFaceName(request, face);
  platform::CFont font;
  font.CreateFontIndirect(request);
  return font;
}

inline platform::FrameImage WhiteImage(int cx, int cy) {
  platform::FrameImage image;
  image.Create(cx, cy, platform::RGB(255, 255, 255));
  return image;
}

// Every pixel that is not `background`.
inline Pixels InkOf(const platform::FrameImage& image,
                    platform::COLORREF background = platform::RGB(255, 255, 255)) {
  Pixels ink;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      // Any difference from the background counts, so a faint edge pixel weighs as much as a solid
      // one.
      if (image.GetPixel(x, y) != background) ink.insert({x, y});
    }
  }
  return ink;
}

}  // namespace drawingtest
