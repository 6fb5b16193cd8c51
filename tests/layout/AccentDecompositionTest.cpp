#include <gtest/gtest.h>

#include <string>

#include "layout/AccentDecomposition.h"
#include "layout/AozoraNotation.h"
#include "platform/Utf.h"

namespace {

// Inside 〔…〕 a letter and its mark are one accented letter and the brackets go; what is not an
// accent block stays as written.
TEST(AccentDecomposition, BlocksReadAsTheirComposedLetters) {
  struct Case {
    std::u16string text;
    std::u16string body;
  };
  const Case cases[] = {
      {u"〔e'tiquette〕", u"étiquette"},
      {u"〔E'tude〕と〔u:ber〕", u"Étudeとüber"},
      {u"〔Parlez moi franc,ais〕", u"Parlez moi français"},
      {u"〔oraison fune`bre, e^tre, man~ana〕", u"oraison funèbre, être, mañana"},
      {u"〔oe&uvre ae& AE& s& a& O/ o_〕", u"œuvre æ Æ ß å Ø ō"},
      {u"〔!@Hola! ?@Que'?〕", u"¡Hola! ¿Qué?"},
      // A mark after no letter, or after a letter it does not go with, stays.
      {u"〔n'e^tes ' :x〕", u"n'êtes ' :x"},
      // Not accent blocks: brackets of Japanese text, nothing to compose, unclosed, over a line.
      {u"〔遺稿〕", u"〔遺稿〕"},
      {u"〔〕", u"〔〕"},
      {u"〔全2巻〕", u"〔全2巻〕"},
      {u"〔Hello〕", u"〔Hello〕"},
      {u"〔e'te'", u"〔e'te'"},
      {u"〔e'\n〕", u"〔e'〕"},
      {u"〔a'", u"〔a'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const aozora::DrawnLine line = aozora::DrawLineText(c.text.c_str(), int(c.text.size()));
    EXPECT_EQ(line.body, c.body);
    EXPECT_EQ(aozora::DrawnText(c.text.c_str(), int(c.text.size()), true), c.body);
  }
}

// Each composed letter goes back to its letter's source character, so that find reaches it.
TEST(AccentDecomposition, ComposedLettersKnowTheirSource) {
  const std::u16string text = u"x〔ve'rite'〕y";
  const aozora::DrawnLine line = aozora::DrawLineText(text.c_str(), int(text.size()));
  EXPECT_EQ(line.body, u"xvéritéy");
  EXPECT_EQ(line.bodySource, (std::vector<int>{0, 2, 3, 5, 6, 7, 8, 11}));
}

// A line that starts inside a block reads on from it, up to the 〕, which it leaves out.
TEST(AccentDecomposition, ALineStartingInsideABlockReadsOnToItsEnd) {
  const std::u16string text = u"〔ve'rite'〕 e'";
  const int begin = 4;  // the r
  const int end = aozora::AccentBlockAround(text.c_str(), 0, begin, int(text.size()));
  EXPECT_EQ(end, 10);
  const aozora::DrawnLine line =
      aozora::DrawLineText(text.c_str() + begin, int(text.size()) - begin, false, end - begin);
  EXPECT_EQ(line.body, u"rité e'");
  EXPECT_EQ(aozora::AccentBlockAround(text.c_str(), 0, 11, int(text.size())), -1);
  EXPECT_EQ(aozora::AccentBlockAround(text.c_str(), 0, 0, int(text.size())), -1);
}

}  // namespace
