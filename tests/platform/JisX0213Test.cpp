/*
 * Walks the 2 x 94 x 94 grid of plane, row and cell through platform::JisX0213ToUnicode and
 * compares each answer with what iconv makes of the matching EUC bytes. Numbers off the grid are
 * then expected to give an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "GlibcIconv.h"
#include "platform/JisX0213.h"

namespace {

std::u16string ToUtf16(const std::u32string& s) {
  std::u16string out;
  for (const char32_t c : s) {
    if (c < 0x10000) {
      out += char16_t(c);
    } else {
      // For example, U+20089 less 0x10000 is 0x10089, which gives the pair D840 DC89.
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

TEST(JisX0213, EveryPlaneRowCellMapsAsGlibcEucJisX0213) {
  testsupport::GlibcIconv glibc("EUC-JISX0213");
  if (!glibc.IsOpen()) GTEST_SKIP() << "glibc's iconv has no EUC-JISX0213 converter here";
  int assigned = 0;
  for (int plane = 1; plane <= 2; ++plane) {
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        std::string bytes;
        // Plane 2 needs the 0x8F prefix; row and cell 1 to 94 become bytes 0xA1 to 0xFE.
        if (plane == 2) bytes += char(0x8F);
        bytes += char(0xA0 + row);
        bytes += char(0xA0 + cell);
        // A failed conversion counts as empty, so cells the converter rejects must be empty here
        // too.
        const std::u16string expected = glibc.ToUtf16(bytes).value_or(u"");
        const std::u32string got = platform::JisX0213ToUnicode(plane, row, cell);
        ASSERT_EQ(ToUtf16(got), expected) << plane << "-" << row << "-" << cell;
        if (!got.empty()) ++assigned;
      }
    }
  }
  // Both planes are there, not just the JIS X 0208 part of plane 1.
  EXPECT_GT(assigned, 11000);
}

TEST(JisX0213, NumbersOutsideThePlanesGiveNothing) {
  const int cases[][3] = {
      {0, 1, 1}, {3, 1, 1},  {1, 0, 1},    {1, 95, 1},
      {1, 1, 0}, {2, 1, 95}, {-1, -1, -1}, {2, 2, 1}};  // plane 2 row 2 is not in the standard
  for (const auto& c : cases)
    EXPECT_TRUE(platform::JisX0213ToUnicode(c[0], c[1], c[2]).empty())
        << c[0] << "-" << c[1] << "-" << c[2];
}

}  // namespace
