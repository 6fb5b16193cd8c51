// Fills, text on the 4-bit surface, and copies between surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "DrawingTestSupport.h"
#include "platform/MemorySurface.h"
#include "platform/WindowSurface.h"

using namespace platform;
using drawingtest::InkOf;
using drawingtest::MakeFont;
using drawingtest::WhiteImage;

namespace {

// These are the two ends of the ramp. Ramp() repeats their channels as plain numbers, so a change
// here has to be made there too, or entry 0 stops being kFore and the tests that look for text on
// entry 0 fail.
const COLORREF kFore = RGB(10, 20, 30);
const COLORREF kBack = RGB(250, 240, 230);

// The five-level ramp of the grey bitmap, from kFore to kBack.
std::vector<COLORREF> Ramp() {
  std::vector<COLORREF> ramp;
  for (int k = 0; k < 5; ++k) {
    // Weights run in quarters from f to b. For k = 2 the channels are (2*10 + 2*250)/4, (2*20 +
    // 2*240)/4 and (2*30 + 2*230)/4, so the middle entry is RGB(130, 130, 130); k = 0 and k = 4
    // give kFore and kBack exactly.
    const auto mix = [k](int f, int b) { return std::uint8_t(((4 - k) * f + k * b) / 4); };
    ramp.push_back(RGB(mix(10, 250), mix(20, 240), mix(30, 230)));
  }
  return ramp;
}

// Left, top, right, bottom against surfaces 8 rows high and 9 or 10 columns wide: inside, the full
// area, over the top left, over the bottom right, zero width, reversed sides, the full int range
// (whose width does not fit an int), then wholly off to the left, just past the right edge and
// just below the last row.
const CRect kFillCases[] = {
    {2, 3, 5, 6},
    {0, 0, 10, 8},
    {-5, -5, 3, 2},
    {8, 6, 100, 100},
    {5, 5, 5, 9},
    {6, 6, 2, 2},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {-100, 2, -1, 4},
    {10, 0, 12, 8},
    {3, 8, 4, 20},
};

// The expected result of a fill, worked out apart from the surfaces. Right and bottom are
// excluded, and a rectangle with reversed sides holds no pixel. It compares without subtracting,
// so the INT_MIN to INT_MAX case cannot overflow.
bool Inside(const CRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

TEST(Fill, WindowFillExcludesRightColumnAndBottomRowAndClips) {
  for (const CRect& r : kFillCases) {
    FrameImage image = WhiteImage(10, 8);
    WindowSurface dc(image);
    dc.FillSolidRect(r, RGB(1, 2, 3));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(image.GetPixel(x, y), Inside(r, x, y) ? RGB(1, 2, 3) : RGB(255, 255, 255));
      }
    }
  }
  FrameImage image = WhiteImage(10, 8);
  WindowSurface dc(image);
  // Columns 2 to 5 of rows 3 and 4, 8 pixels. Taken as left, top, right, bottom, the same numbers
  // would have bottom above top and fill nothing.
  dc.FillSolidRect(2, 3, 4, 2, RGB(9, 9, 9));  // x, y, width, height
  EXPECT_EQ(InkOf(image).size(), 8u);
  EXPECT_EQ(image.GetPixel(5, 4), RGB(9, 9, 9));
  EXPECT_EQ(image.GetPixel(6, 4), RGB(255, 255, 255));
}

TEST(Fill, MemoryFillTakesTheNearestEntryAndClips) {
  const std::vector<COLORREF> ramp = Ramp();
  for (const CRect& r : kFillCases) {
    MemorySurface dc;
    // Nine columns at two pixels to a byte take five bytes, so column 8 sits in the high nibble of
    // byte 4 and the low nibble belongs to no pixel. An even width would leave no padding to
    // check.
    ASSERT_TRUE(dc.Create(9, 8, ramp));
    dc.Bitmap().Fill(4);
    // Adds one to each channel, giving RGB(131, 131, 131). No entry matches that exactly, and
    // entry 2 is by far the closest.
    dc.FillSolidRect(r, ramp[2] + 0x010101);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 9; ++x) EXPECT_EQ(dc.Bitmap().GetPixel(x, y), Inside(r, x, y) ? 2 : 4);
      EXPECT_EQ(dc.Bitmap().RowBits(y)[4] & 0x0F, 0) << "the padding nibble is never written";
    }
  }
}

TEST(MemorySurface, TextInTheExactForegroundLandsOnEntryZero) {
  const std::vector<COLORREF> ramp = Ramp();
  // The second colour is two away from kFore in each channel and is in no entry; it must still
  // land on entry 0, since entry 1 is RGB(70, 75, 80).
  for (COLORREF text : {kFore, RGB(12, 22, 28)}) {
    MemorySurface dc;
    ASSERT_TRUE(dc.Create(120, 60, ramp));
    dc.Bitmap().Fill(4);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    dc.SelectObject(MakeFont(32));
    dc.TextOut(4, 4, u"漢字");
    int ink = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 120; ++x) {
        const int level = dc.Bitmap().GetPixel(x, y);
        // Solid glyphs have no grey edges, so a pixel is either ink or the untouched fill.
        ASSERT_TRUE(level == 0 || level == 4) << "level " << level;
        ink += level == 0;
      }
    }
    // A surface with no text at all would pass the level check above; this makes sure that
    // something was drawn.
    EXPECT_GT(ink, 100);
  }
}

TEST(MemorySurface, TextDrawsTheSamePixelsAsOnTheWindow) {
  for (int t = 0; t < 4; ++t) {
    // Escapement counts in tenths of a degree, so 900 * t is t quarter turns.
    const CFont font = MakeFont(20, 900 * t);
    FrameImage image = WhiteImage(90, 90);
    WindowSurface window(image);
    MemorySurface memory;
    ASSERT_TRUE(memory.Create(90, 90, Ramp()));
    memory.Bitmap().Fill(4);
    for (CDC* dc : {static_cast<CDC*>(&window), static_cast<CDC*>(&memory)}) {
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(kFore);
      dc->SelectObject(font);
      dc->TextOut(45, 45, u"田a。");
    }
    for (int y = 0; y < 90; ++y) {
      for (int x = 0; x < 90; ++x) {
        // Compares ink with ink, not colours: entry 0 of the ramp is kFore, while the backgrounds
        // differ (kBack here, white on the window).
        EXPECT_EQ(memory.Bitmap().GetPixel(x, y) == 0, image.GetPixel(x, y) == kFore);
      }
    }
  }
}

TEST(MemorySurface, WithoutAnImageDrawingChangesNothing) {
  MemorySurface dc;
  EXPECT_EQ(dc.Width(), 0);
  EXPECT_EQ(dc.GetDib(), nullptr);
  dc.FillSolidRect(CRect(0, 0, 10, 10), kFore);
  // Text with nowhere to go still reports success, unlike the copy below, which fails because its
  // source has no image.
  EXPECT_TRUE(dc.TextOut(0, 0, u"漢"));
  FrameImage image = WhiteImage(4, 4);
  WindowSurface window(image);
  EXPECT_FALSE(window.BitBlt(0, 0, 4, 4, dc, 0, 0));
  EXPECT_TRUE(InkOf(image).empty());
}

// A surface over a rectangle of a borrowed image sets the pixels a scratch image of the
// rectangle's size would get and a copy would put there, nothing outside the rectangle, and the
// ink it records covers every pixel it set: windows inside the image, at an odd column, at its
// edges and reaching past them, with text crossing their sides in every turn.
TEST(MemorySurface, AWindowOnABorrowedImageDrawsWhatAScratchCopiedInWould) {
  // The last window has no width. No scratch is made for it, so the expected image stays at its
  // fill and drawing through the window must set nothing.
  const CRect windows[] = {{10, 8, 60, 50},  {11, 9, 47, 40},   {0, 0, 90, 70},
                           {-7, -5, 30, 26}, {70, 50, 120, 95}, {20, 20, 20, 40}};
  MemorySurface source;
  ASSERT_TRUE(source.Create(16, 10, Ramp()));
  source.Bitmap().Fill(2);
  for (const CRect& w : windows) {
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(testing::Message() << "window " << w.left << "," << w.top << " turn " << t);
      // Coordinates count from the window's own corner. The fill starts 3 columns left of it, the
      // second text 6 columns left, and the copy runs 7 columns past the right side, so each kind
      // of drawing has to be cut at the window and not just at the image.
      const auto draw = [&](CDC& dc) {
        dc.FillSolidRect(CRect(-3, 5, 12, 9), Ramp()[1]);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kFore);
        dc.SelectObject(MakeFont(22, 900 * t));
        dc.TextOut(w.Width() / 2, w.Height() / 2, u"田a。漢");
        dc.TextOut(-6, w.Height() - 8, u"字");
        dc.BitBlt(w.Width() - 9, 3, 16, 10, source, 0, 0);
      };
      MemorySurface want;
      ASSERT_TRUE(want.Create(90, 70, Ramp()));
      want.Bitmap().Fill(3);
      if (MemorySurface scratch; w.Width() > 0 && scratch.Create(w.Width(), w.Height(), Ramp())) {
        // The same fill as in want, so that copying the scratch's untouched pixels changes nothing
        // there.
        scratch.Bitmap().Fill(3);
        draw(scratch);
        want.BitBlt(w.left, w.top, w.Width(), w.Height(), scratch, 0, 0);
      }
      // Copying want gives the image the same size and colour table; the refill then removes the
      // expected drawing.
      Dib4 image = want.Bitmap();
      image.Fill(3);
      std::vector<CRect> ink;
      // The surface draws straight into image, and later into ink. Both are declared before it and
      // so outlive it.
      MemorySurface window(image, w);
      EXPECT_EQ(window.Width(), w.Width());
      EXPECT_EQ(window.GetDib(), nullptr) << "not a copy source";
      window.RecordInk(&ink);
      draw(window);
      for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
          ASSERT_EQ(image.GetPixel(x, y), want.Bitmap().GetPixel(x, y)) << x << "," << y;
          // The drawing uses entries 0, 1 and 2, so a pixel still at 3 was not drawn. The recorded
          // rectangles are in image coordinates and may cover more than the ink, but not less.
          if (image.GetPixel(x, y) == 3) continue;
          EXPECT_TRUE(
              std::any_of(ink.begin(), ink.end(), [&](const CRect& r) { return Inside(r, x, y); }))
              << "ink at " << x << "," << y << " not recorded";
        }
    }
  }
}

TEST(BitBlt, MemoryToWindowMapsThroughTheColourTable) {
  const std::vector<COLORREF> ramp = Ramp();
  MemorySurface memory;
  ASSERT_TRUE(memory.Create(7, 5, ramp));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) memory.Bitmap().SetPixel(x, y, (x + y) % 5);
  }
  // Odd and even first source columns and widths: pixels come two to a byte.
  for (int sx : {0, 1, 2}) {
    // The furthest column read is 2 + 5 - 1 = 6, the last of the source, so no copy here is
    // clipped.
    for (int cx : {1, 2, 4, 5}) {
      FrameImage image = WhiteImage(10, 10);
      WindowSurface window(image);
      EXPECT_TRUE(window.BitBlt(2, 3, cx, 4, memory, sx, 0));
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
          const bool inside = x >= 2 && x < 2 + cx && y >= 3 && y < 7;
          // Window pixel (4, 5) with sx = 1 comes from source pixel (3, 2), which holds (3 + 2) %
          // 5 = 0 and must show ramp[0].
          const COLORREF expected =
              inside ? ramp[std::size_t((x - 2 + sx + y - 3) % 5)] : RGB(255, 255, 255);
          EXPECT_EQ(image.GetPixel(x, y), expected)
              << x << "," << y << " from " << sx << " wide " << cx;
        }
      }
    }
  }
  FrameImage image = WhiteImage(10, 10);
  WindowSurface window(image);
  // The colour table as it is at the copy, including direct edits.
  memory.Bitmap().ColorTable()[0] = ToRgbQuad(RGB(1, 2, 3));
  window.BitBlt(0, 0, 1, 1, memory, 0, 0);
  EXPECT_EQ(image.GetPixel(0, 0), RGB(1, 2, 3));
}

TEST(BitBlt, CopiesAreClippedToBothSurfaces) {
  struct Case {
    int x, y, cx, cy, sx, sy;
  };
  // An edge cut on one side shifts the other: in the first case window pixel (0, 0) gets source
  // pixel (2, 1), and in the second the copy first lands at (2, 3). A negative width copies
  // nothing, and the int extremes must not wrap round into a valid area.
  const Case cases[] = {{-2, -1, 5, 5, 0, 0},
                        {0, 0, 5, 5, -2, -3},
                        {6, 6, 50, 50, 0, 0},
                        {0, 0, 50, 50, 3, 3},
                        {0, 0, -4, 5, 0, 0},
                        {0, 0, 5, 5, 100, 0},
                        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
                        {INT_MAX, 0, INT_MAX, 8, 0, 0}};
  FrameImage source = WhiteImage(6, 6);
  for (int y = 0; y < 6; ++y) {
    // Each source pixel carries its own column in red and row in green, so a wrong pixel shows
    // where it was read from.
    for (int x = 0; x < 6; ++x) source.SetPixel(x, y, RGB(std::uint8_t(x), std::uint8_t(y), 7));
  }
  WindowSurface from(source);
  for (const Case& c : cases) {
    FrameImage image = WhiteImage(8, 8);
    WindowSurface to(image);
    // A copy clipped away to nothing still returns true.
    EXPECT_TRUE(to.BitBlt(c.x, c.y, c.cx, c.cy, from, c.sx, c.sy));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Widened before adding: with sy = INT_MAX and y = INT_MIN the difference does not fit an
        // int.
        const long long sx = (long long)c.sx + x - c.x;
        const long long sy = (long long)c.sy + y - c.y;
        const bool copied = x - (long long)c.x >= 0 && x - (long long)c.x < c.cx &&
                            y - (long long)c.y >= 0 && y - (long long)c.y < c.cy && sx >= 0 &&
                            sx < 6 && sy >= 0 && sy < 6;
        const COLORREF expected =
            copied ? RGB(std::uint8_t(sx), std::uint8_t(sy), 7) : RGB(255, 255, 255);
        EXPECT_EQ(image.GetPixel(x, y), expected);
      }
    }
  }
}

TEST(BitBlt, OverlappingCopiesWithinOneSurfaceReadTheOriginalPixels) {
  struct Case {
    int x, y, sx, sy;
  };
  // The block moves right, down, up and left, down and right, then down and left. No single scan
  // order suits them all: going top down, the second case would read row 1 after row 0 had been
  // written over it.
  const Case cases[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {3, 2, 1, 1}, {1, 3, 2, 0}};
  for (const Case& c : cases) {
    // 32-bit
    FrameImage image = WhiteImage(9, 7);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 9; ++x) image.SetPixel(x, y, RGB(std::uint8_t(x), std::uint8_t(y), 0));
    }
    const FrameImage before = image;
    WindowSurface window(image);
    window.BitBlt(c.x, c.y, 5, 4, window, c.sx, c.sy);
    // 4-bit
    MemorySurface memory;
    ASSERT_TRUE(memory.Create(9, 7, Ramp()));
    for (int y = 0; y < 7; ++y) {
      // Neighbours differ by 3 sideways and by 1 downwards, modulo 5, so a pixel taken from one
      // place too far is noticed.
      for (int x = 0; x < 9; ++x) memory.Bitmap().SetPixel(x, y, (x * 3 + y) % 5);
    }
    const Dib4 dibBefore = memory.Bitmap();
    memory.BitBlt(c.x, c.y, 5, 4, memory, c.sx, c.sy);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 9; ++x) {
        const bool inside = x >= c.x && x < c.x + 5 && y >= c.y && y < c.y + 4;
        // Where the pixel's content must come from: its source inside the block, itself outside
        // it.
        const int fx = inside ? x - c.x + c.sx : x;
        const int fy = inside ? y - c.y + c.sy : y;
        EXPECT_EQ(image.GetPixel(x, y), before.GetPixel(fx, fy));
        EXPECT_EQ(memory.Bitmap().GetPixel(x, y), dibBefore.GetPixel(fx, fy));
      }
    }
  }
}

TEST(BitBlt, FourBitCopiesOfEveryPhaseAndWidthMoveExactlyTheirPixels) {
  for (int cx = 1; cx <= 6; ++cx) {
    for (int x = 0; x < 4; ++x) {
      for (int sx = 0; sx < 4; ++sx) {
        // The destination starts at row 1, so the block moves down, stays in its rows, or moves
        // up. With sy = 1 source and destination may overlap within a row, even inside one byte.
        for (int sy : {0, 1, 2}) {
          MemorySurface memory;
          ASSERT_TRUE(memory.Create(11, 5, Ramp()));
          for (int y = 0; y < 5; ++y)
            for (int px = 0; px < 11; ++px) memory.Bitmap().SetPixel(px, y, (px * 7 + y * 3) % 5);
          const Dib4 before = memory.Bitmap();
          memory.BitBlt(x, 1, cx, 2, memory, sx, sy);
          for (int y = 0; y < 5; ++y) {
            for (int px = 0; px < 11; ++px) {
              const bool inside = px >= x && px < x + cx && y >= 1 && y < 3;
              // With x = 1, sx = 2 and sy = 0, pixel (3, 2) must hold what (4, 1) held before.
              // Pixels outside the block, including those sharing a byte with its ends, must be
              // unchanged.
              ASSERT_EQ(memory.Bitmap().GetPixel(px, y),
                        before.GetPixel(inside ? px - x + sx : px, inside ? y - 1 + sy : y))
                  << "cx " << cx << " x " << x << " sx " << sx << " sy " << sy << " at " << px
                  << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(BitBlt, WindowToMemoryTakesTheNearestEntry) {
  const std::vector<COLORREF> ramp = Ramp();
  FrameImage image = WhiteImage(5, 1);
  // The colours run backwards through the ramp, so column 0 must come out as entry 4; a result
  // that merely followed the column number would fail.
  for (int x = 0; x < 5; ++x) image.SetPixel(x, 0, ramp[std::size_t(4 - x)]);
  WindowSurface window(image);
  MemorySurface memory;
  ASSERT_TRUE(memory.Create(5, 1, ramp));
  EXPECT_TRUE(memory.BitBlt(0, 0, 5, 1, window, 0, 0));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(memory.Bitmap().GetPixel(x, 0), 4 - x);
}

// The hosts show a window's pixels as they are, as opaque 32-bit RGB: whatever drew a pixel, its
// top byte is 0xFF and the rest is the colour.
TEST(WindowSurface, EveryWayOfDrawingLeavesOpaquePixels) {
  const std::vector<COLORREF> ramp = Ramp();
  MemorySurface memory;
  ASSERT_TRUE(memory.Create(6, 6, ramp));
  memory.Bitmap().Fill(2);
  const CFont font = MakeFont(20, 0);
  const struct {
    const char* name;
    std::function<void(WindowSurface&)> draw;
  } cases[] = {
      {"created", [](WindowSurface&) {}},
      {"fill", [](WindowSurface& dc) { dc.FillSolidRect(CRect(1, 1, 20, 20), kBack); }},
      {"text",
       [&](WindowSurface& dc) {
         // Opaque mode paints the background behind the glyph as well, so both ways of setting
         // text pixels are covered.
         dc.SetBkMode(OPAQUE);
         dc.SetBkColor(kBack);
         dc.SetTextColor(kFore);
         dc.SelectObject(font);
         dc.TextOut(2, 2, u"田");
       }},
      {"4-bit copy", [&](WindowSurface& dc) { dc.BitBlt(3, 3, 6, 6, memory, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameImage image;
    ASSERT_TRUE(image.Create(30, 30, RGB(1, 2, 3)));
    WindowSurface window(image);
    c.draw(window);
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        // Reads the stored value, because the COLORREF that GetPixel returns does not show the top
        // byte.
        const std::uint32_t pixel = image.Row(y)[x];
        ASSERT_EQ(pixel >> 24, 0xFFu) << x << "," << y;
      }
    }
  }
  // A COLORREF keeps red in its lowest byte, here 0x00563412, so the conversion swaps red and blue
  // as well as setting the top byte.
  EXPECT_EQ(FrameImage::ToPixel(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
}
