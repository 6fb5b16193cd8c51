#include <gtest/gtest.h>

#include <random>
#include <string>

#include "layout/UnitMasks.h"

namespace {

// Every way of classifying that this processor has gives the word of one unit at a time, on
// units drawn mostly from each side of every edge the classes have.
TEST(UnitMasks, EveryClassifierGivesTheWordOfOneUnitAtATime) {
  const char16_t edges[] = {0x0000, 0x000A, 0x000D, 0x007F, 0x0080, 0x00FF, 0x0100, 0x300A,
                            0x300B, 0x300C, 0x3009, 0x0A30, 0x0B30, 0xFF5C, 0xFF5B, 0xFF5D,
                            0x5CFF, 0xFF60, 0xFF61, 0xFF9F, 0xFFA0, 0xD7FF, 0xD800, 0xDBFF,
                            0xDC00, 0xDFFF, 0xE000, 0xFFFF, 0x4E00, 0x3042};
  std::mt19937 random(64);
  for (int round = 0; round < 2000; ++round) {
    std::u16string units(64, u'\0');
    for (char16_t& c : units)
      c = random() % 4 ? edges[random() % std::size(edges)] : static_cast<char16_t>(random());
    for (const bool aozora : {false, true}) {
      const linelayout::UnitWord expected =
          linelayout::ClassifyUnits(units.data(), 64, aozora, linelayout::Classifier::kScalar);
      for (const auto way : {linelayout::Classifier::kSse2, linelayout::Classifier::kAvx2,
                             linelayout::Classifier::kAvx512}) {
        if (!linelayout::Supported(way)) continue;
        const linelayout::UnitWord word = linelayout::ClassifyUnits(units.data(), 64, aozora, way);
        ASSERT_EQ(word, expected) << "round " << round << " way " << static_cast<int>(way)
                                  << " aozora " << aozora;
      }
    }
  }
}

// A word past the text's end holds others only, so that a walk stops there.
TEST(UnitMasks, UnitsPastTheEndAreOthers) {
  const std::u16string units = u"漢《よ》｜a";
  for (const auto way : {linelayout::Classifier::kScalar, linelayout::Classifier::kSse2,
                         linelayout::Classifier::kAvx2, linelayout::Classifier::kAvx512}) {
    if (!linelayout::Supported(way)) continue;
    const linelayout::UnitWord word = linelayout::ClassifyUnits(units.data(), 6, true, way);
    EXPECT_EQ(word.full, 0b000101u);
    EXPECT_EQ(word.open, 0b000010u);
    EXPECT_EQ(word.close, 0b001000u);
    EXPECT_EQ(word.other, ~0ull << 5);
  }
}

}  // namespace
