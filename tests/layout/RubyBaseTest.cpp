#include <gtest/gtest.h>

#include <string>

#include "layout/RubyBase.h"
#include "platform/Utf.h"

namespace {

// Where a line about to break before the ^ would break instead: the start of the base the ^ is
// in (marked by the @), or nowhere (-1) when the ^ is not inside a base that starts on the line.
TEST(RubyBase, FoundWhereABreakWouldSplitIt) {
  const std::u16string cases[] = {
      u"あ@漢^字《かんじ》",
      u"あ@｜漢^字《かんじ》",
      u"漢字@ひら^がな《ひらがな》",
      u"あ@「漢^字《かんじ》",          // an opening bracket goes with its base
      u"あ@※［＃「口＋愛」、第3水準1-15-23］^気《あいき》",  // a 外字 counts as a kanji
      u"あ@漢^※［＃「口＋愛」、第3水準1-15-23］《あい》",
      u"あ@\U00020B9F^字《しか》",
      u"あ@ab^c《えーびーしー》",
      u"あ｜漢《かん》@字^字《じじ》",  // the run starts after the reading before
      u"あ@漢^［＃「漢」に傍点］字《かんじ》",  // annotations are not drawn: the run goes on
      u"あ@漢［＃「漢」はママ］^字《かんじ》",
      // A note that holds a 外字 note is a note, not a 外字 that would start the base.
      u"あ@漢［＃「※［＃「口＋愛」、第3水準1-15-23］」は底本では「愛」］^人《ひと》",
  };
  for (std::u16string text : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    const int start = static_cast<int>(text.find(u'@'));
    text.erase(start, 1);
    const int i = static_cast<int>(text.find(u'^'));
    text.erase(i, 1);
    text += u"\n\n";
    EXPECT_EQ(aozora::RubyBaseStartHolding(text.c_str(), 0, i, 40), start);
  }
  const std::u16string none[] = {
      u"漢^字《かんじ》",            // the base starts the line: longer than it, it is divided
      u"あ漢^字です",                // no reading
      u"あ漢^ひら《ひら》",          // the kind changes at the break
      u"あ漢《かん》^字《じ》",      // between two bases
      u"あ漢^字字字字字字字字字字字《かんじ》",  // its reading beyond reach
      u"あ漢^字\n《かんじ》",        // a reading on the next source line
  };
  for (std::u16string text : none) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    const int i = static_cast<int>(text.find(u'^'));
    text.erase(i, 1);
    text += u"\n\n";
    EXPECT_EQ(aozora::RubyBaseStartHolding(text.c_str(), 0, i, 8), -1);
  }
}

}  // namespace
