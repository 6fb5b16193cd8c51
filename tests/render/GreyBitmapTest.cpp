#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/headless/HeadlessHost.h"
#include "platform/Host.h"
#include "platform/Wnd.h"
#include "render/GreyBitmap.h"

namespace {

using platform::RGB;

TEST(GreyBitmap, RampRunsFromForegroundToBackground) {
  const platform::COLORREF blackOnWhite[] = {RGB(0, 0, 0), RGB(63, 63, 63), RGB(127, 127, 127),
                                             RGB(191, 191, 191), RGB(255, 255, 255)};
  const platform::COLORREF whiteOnBlack[] = {RGB(255, 255, 255), RGB(191, 191, 191),
                                             RGB(127, 127, 127), RGB(63, 63, 63), RGB(0, 0, 0)};
  CGreyBitmap a(nullptr, 8, 8, RGB(0, 0, 0), RGB(255, 255, 255));
  CGreyBitmap b(nullptr, 8, 8, RGB(255, 255, 255), RGB(0, 0, 0));
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(CGreyBitmap::RampColour(0, 0xFFFFFF, k), blackOnWhite[k]);
    EXPECT_EQ(CGreyBitmap::RampColour(0xFFFFFF, 0, k), whiteOnBlack[k]);
    EXPECT_EQ(platform::ToColorRef(a.m_aColors[k]), blackOnWhite[k]);
    EXPECT_EQ(a.m_pMemDC->Bitmap().ColorOf(k), blackOnWhite[k]);
    EXPECT_EQ(platform::ToColorRef(b.m_aColors[k]), whiteOnBlack[k]);
  }
  // Channels separately, rounded down: a coloured ramp.
  EXPECT_EQ(CGreyBitmap::RampColour(RGB(10, 200, 3), RGB(250, 0, 100), 1), RGB(70, 150, 27));
  EXPECT_EQ(a.m_aColors[0].rgbReserved, 0);
  EXPECT_EQ(a.m_palette.GetEntryCount(), 5);
}

TEST(GreyBitmap, StrideRowsAndNibbles) {
  CGreyBitmap five(nullptr, 5, 3, 0, 0xFFFFFF);
  CGreyBitmap nine(nullptr, 9, 3, 0, 0xFFFFFF);
  EXPECT_EQ(five.m_pMemDC->Bitmap().Stride(), 4);
  EXPECT_EQ(nine.m_pMemDC->Bitmap().Stride(), 8);

  nine.FillAll(0);
  nine.FillArea(0, 0, 1, 1, 4);  // the top row is the last row in memory, x = 0 the high nibble
  const int stride = 8;
  for (int i = 0; i < stride * 3; ++i)
    EXPECT_EQ(nine.m_pBits[i], i == 2 * stride ? 0x40 : 0x00) << i;
  nine.FillArea(3, 1, 5, 2, 2);  // x = 3 low nibble of byte 1, x = 4 high nibble of byte 2
  EXPECT_EQ(nine.m_pBits[stride + 1], 0x02);
  EXPECT_EQ(nine.m_pBits[stride + 2], 0x20);
  nine.FillAll(3);
  EXPECT_EQ(nine.m_pBits[0], 0x33);
  EXPECT_EQ(nine.m_pBits[4], 0x30);  // pixel 8 in the high nibble; past it the row's padding
}

TEST(GreyBitmap, FillsStayInsideTheImage) {
  CGreyBitmap bitmap(nullptr, 4, 2, 0, 0xFFFFFF);
  bitmap.FillAll(1);
  bitmap.FillArea(-10, -10, 100, 100, 4);
  const auto& image = bitmap.m_pMemDC->Bitmap();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.GetPixel(x, y), 4);
}

TEST(GreyBitmap, ZeroSizeTakesTheClientSize) {
  CWnd window;
  window.SetClientSize(30, 20);
  CGreyBitmap bitmap(&window, 0, 0, 0, 0xFFFFFF);
  EXPECT_EQ(bitmap.m_cx, 30);
  EXPECT_EQ(bitmap.m_cy, 20);
  EXPECT_NE(bitmap.m_pBits, nullptr);
}

TEST(GreyBitmap, AnImageThatCannotBeMadeIsReportedAndLeftAlone) {
  headless::HeadlessHost host;
  platform::SetHost(&host);
  CWnd window;  // never sized: 0 x 0
  CGreyBitmap bitmap(&window, 0, 0, 0, 0xFFFFFF);
  const auto messages = host.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, u"Can't Create Bitmap");
  EXPECT_EQ(messages[0].caption, u"Error");
  EXPECT_EQ(bitmap.m_pBits, nullptr);
  bitmap.FillAll(4);
  bitmap.FillArea(0, 0, 10, 10, 4);
  bitmap.m_pMemDC->TextOut(0, 0, u"字");  // drawing has no effect, and no crash
  platform::SetHost(nullptr);
}

// Every pair of source bytes reduces to the levels of its two blocks, for lengths on both sides
// of the 16-byte blocks the reduction takes at once and over every level a nibble can hold.
TEST(GreyBitmap, ReducePairsAveragesEachBlockRoundingDown) {
  std::mt19937 random(7);
  for (const int bytes : {0, 1, 7, 15, 16, 17, 31, 32, 33, 70}) {
    SCOPED_TRACE(bytes);
    std::vector<std::uint8_t> upper(std::size_t(2 * bytes)), lower(upper.size());
    for (std::size_t k = 0; k < upper.size(); ++k) {
      upper[k] = std::uint8_t(random());
      lower[k] = std::uint8_t(random());
    }
    if (bytes > 0) upper[0] = lower[0] = 0xFF;  // the largest sum, 60
    std::vector<std::uint8_t> target(std::size_t(bytes) + 1, 0xA5);
    CGreyBitmap::ReducePairs(upper.data(), lower.data(), target.data(), bytes);
    const auto level = [&](std::size_t k) {
      return ((upper[k] >> 4) + (upper[k] & 15) + (lower[k] >> 4) + (lower[k] & 15)) / 4;
    };
    for (std::size_t i = 0; i < std::size_t(bytes); ++i)
      ASSERT_EQ(target[i], (level(2 * i) << 4) | level(2 * i + 1)) << "byte " << i;
    EXPECT_EQ(target[std::size_t(bytes)], 0xA5) << "nothing written past the end";
  }
}

// A row reduces block by block into the target at any offset, even or odd, from any first to any
// last block, and leaves every other target pixel as it was.
TEST(GreyBitmap, ReduceRowPutsEachBlockAtItsOffsetAndTouchesNothingElse) {
  struct Case {
    int offset, x0, x1;
  };
  const Case cases[] = {{0, 0, 70},  {0, 1, 70},  {0, 1, 69},  {0, 3, 4},  {0, 5, 5},
                        {1, 0, 70},  {1, 1, 70},  {1, 0, 69},  {1, 2, 3},  {3, 7, 40},
                        {70, 0, 70}, {71, 0, 70}, {71, 5, 38}, {2, 40, 30}};
  const auto pixel = [](const std::vector<std::uint8_t>& row, int x) {
    return (x % 2 == 0) ? row[std::size_t(x / 2)] >> 4 : row[std::size_t(x / 2)] & 15;
  };
  std::mt19937 random(5);
  std::vector<std::uint8_t> upper(70), lower(70);
  for (std::size_t k = 0; k < upper.size(); ++k) {
    upper[k] = std::uint8_t(random());
    lower[k] = std::uint8_t(random());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << c.offset << ", blocks " << c.x0 << " to " << c.x1);
    std::vector<std::uint8_t> before(72);
    for (std::uint8_t& b : before) b = std::uint8_t(random());
    std::vector<std::uint8_t> target = before;
    CGreyBitmap::ReduceRow(upper.data(), lower.data(), target.data(), c.offset, c.x0, c.x1);
    for (int x = 0; x < 2 * int(target.size()); ++x) {
      const int block = x - c.offset;
      const int want = block >= c.x0 && block < c.x1
                           ? ((upper[std::size_t(block)] >> 4) + (upper[std::size_t(block)] & 15) +
                              (lower[std::size_t(block)] >> 4) + (lower[std::size_t(block)] & 15)) /
                                 4
                           : pixel(before, x);
      ASSERT_EQ(pixel(target, x), want) << "pixel " << x;
    }
  }
}

}  // namespace
