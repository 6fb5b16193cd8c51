// The 4-bit image: its exact memory layout, nearest-colour selection and fills.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/Dib4.h"

using namespace platform;

namespace {

const COLORREF kRamp[] = {RGB(0, 0, 0), RGB(63, 63, 63), RGB(127, 127, 127), RGB(191, 191, 191),
                          RGB(255, 255, 255)};

}  // namespace

TEST(Dib4, StrideIsRowsOfWholeThirtyTwoBitWords) {
  struct Case {
    int width;
    int stride;
  };
  const Case cases[] = {{1, 4},  {2, 4},   {5, 4},     {8, 4},     {9, 8},
                        {16, 8}, {17, 12}, {480, 240}, {481, 244}, {2160, 1080}};
  for (const Case& c : cases) {
    EXPECT_EQ(Dib4::StrideFor(c.width), c.stride) << "width " << c.width;
    Dib4 image;
    ASSERT_TRUE(image.Create(c.width, 3, kRamp));
    EXPECT_EQ(image.Stride(), c.stride);
    EXPECT_EQ(image.SizeBytes(), std::size_t(c.stride) * 3);
  }
}

TEST(Dib4, RowsAreBottomUpWithTheLeftPixelInTheHighNibble) {
  Dib4 image;
  ASSERT_TRUE(image.Create(5, 3, kRamp));
  const std::uint8_t* bits = image.Bits();
  image.SetPixel(0, 0, 4);  // top-left: the last row in memory
  EXPECT_EQ(bits[2 * 4 + 0], 0x40);
  image.SetPixel(1, 0, 7);
  EXPECT_EQ(bits[2 * 4 + 0], 0x47);
  image.SetPixel(4, 2, 3);  // bottom row: the first row in memory
  EXPECT_EQ(bits[0 * 4 + 2], 0x30);
  image.SetPixel(3, 1, 0xF);
  EXPECT_EQ(bits[1 * 4 + 1], 0x0F);
  EXPECT_EQ(image.GetPixel(1, 0), 7);
  EXPECT_EQ(image.GetPixel(3, 1), 15);
  EXPECT_EQ(image.GetPixel(5, 0), -1);
  EXPECT_EQ(image.GetPixel(0, -1), -1);
  image.SetPixel(-1, 0, 9);
  image.SetPixel(0, 3, 9);

  // Direct writes into the bits read back through the same addressing.
  image.Bits()[(3 - 1 - 1) * 4 + 2] = 0x5A;
  EXPECT_EQ(image.GetPixel(4, 1), 5);
  EXPECT_EQ(image.RowBits(1), image.Bits() + 4);
}

TEST(Dib4, SpansAndRectanglesSetOnlyTheirPixelsAndNeverThePadding) {
  // Width 9: bytes 0 to 4 hold pixels, the low nibble of byte 4 and bytes 5 to 7 are padding.
  for (int x0 = 0; x0 <= 9; ++x0) {
    for (int x1 = x0; x1 <= 9; ++x1) {
      Dib4 image;
      ASSERT_TRUE(image.Create(9, 2, kRamp));
      image.FillSpan(1, x0, x1, 3);
      for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(image.GetPixel(x, 1), x >= x0 && x < x1 ? 3 : 0)
            << x0 << ".." << x1 << " at " << x;
        EXPECT_EQ(image.GetPixel(x, 0), 0);
      }
      EXPECT_EQ(image.RowBits(1)[4] & 0x0F, 0);
      for (int b = 5; b < 8; ++b) EXPECT_EQ(image.RowBits(1)[b], 0);
    }
  }

  const CRect rects[] = {{-5, -5, 3, 1},
                         {7, 1, 100, 100},
                         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                         {4, 4, 2, 2},
                         {3, 0, 3, 2}};
  for (const CRect& r : rects) {
    Dib4 image;
    ASSERT_TRUE(image.Create(9, 2, kRamp));
    image.FillRect(r, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 9; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        EXPECT_EQ(image.GetPixel(x, y), inside ? 2 : 0);
      }
      EXPECT_EQ(image.RowBits(y)[4] & 0x0F, 0);
      for (int b = 5; b < 8; ++b) EXPECT_EQ(image.RowBits(y)[b], 0);
    }
  }
}

TEST(Dib4, NearestColourAmongTheEntriesInUse) {
  Dib4 image;
  ASSERT_TRUE(image.Create(4, 4, kRamp));
  EXPECT_EQ(image.ColorsUsed(), 5);
  struct Case {
    COLORREF color;
    int index;
  };
  const Case cases[] = {
      {RGB(0, 0, 0), 0},       {RGB(255, 255, 255), 4}, {RGB(60, 60, 60), 1},
      {RGB(100, 100, 100), 2}, {RGB(95, 95, 95), 1},  // a tie takes the lower index
      {RGB(255, 0, 0), 1},     {RGB(200, 190, 185), 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(image.NearestIndex(c.color), c.index) << std::hex << c.color;

  // The unused entries are black; a colour nearer black than any ramp entry still picks one in use.
  const COLORREF redToBlue[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
  ASSERT_TRUE(image.Create(4, 4, redToBlue));
  EXPECT_LT(image.NearestIndex(RGB(0, 0, 0)), 2);

  // An edited colour table is what the next lookup sees.
  image.ColorTable()[1] = ToRgbQuad(RGB(0, 0, 0));
  EXPECT_EQ(image.NearestIndex(RGB(0, 0, 0)), 1);
}

TEST(Dib4, RefusesImpossibleImages) {
  const std::vector<COLORREF> seventeen(17, RGB(0, 0, 0));
  struct Case {
    int cx;
    int cy;
    std::size_t colors;
  };
  const Case cases[] = {{0, 5, 5},       {5, 0, 5},         {-1, 5, 5}, {5, -1, 5},
                        {INT_MAX, 2, 5}, {32767, 32767, 5}, {5, 5, 0},  {5, 5, 17}};
  for (const Case& c : cases) {
    Dib4 image;
    EXPECT_FALSE(image.Create(c.cx, c.cy, std::span(seventeen.data(), c.colors)));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.SizeBytes(), 0u);
  }
}
