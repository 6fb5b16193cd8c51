#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "layout/CharClass.h"

namespace {

using testsupport::ReaderFixture;

class CorpusLayoutTest : public ReaderFixture {};

// Every real book, in every notation and with and without hanging, gives a table that covers the
// text in order, and no line holds more than its capacity unless hanging characters or a line
// feed joined it.
TEST_F(CorpusLayoutTest, RealBooksLayOutInOrderAndWithinCapacity) {
  const char* books[] = {"akutagawa-wagaya-no-kogan.sjis.txt",
                         "miyazawa-dokumomi-no-sukina-shochosan.sjis.txt",
                         "hozumi-hoso-yawa.sjis-invalid.txt", "izumi-onna-keizu.sjis.txt"};
  CreateView(240, 320);
  int found = 0;
  for (const char* name : books) {
    const auto file = testsupport::CorpusFile(name);
    if (!file) continue;
    ++found;
    ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file->string())));
    for (int docType = 0; docType < 3; ++docType) {
      for (int kinsoku = 0; kinsoku < 2; ++kinsoku) {
        SCOPED_TRACE(testing::Message() << name << " type " << docType << " kinsoku " << kinsoku);
        view.m_nDocType = docType;
        view.m_nKinsokuArea = kinsoku;
        view.Relayout();
        ASSERT_TRUE(view.HasLineTable());
        const int count = view.LineCount();
        EXPECT_EQ(view.CountLines(), count);
        EXPECT_EQ(view.LineStart(count), doc.m_nTextLength - 1);
        const int capacity = 2 * view.Geometry().charsPerLine;
        for (int i = 0; i < count; ++i) {
          ASSERT_LE(view.LineStart(i), view.LineStart(i + 1)) << "line " << i;
          if (docType != 0) continue;  // markup takes no room; plain text is simple to check
          int width = 0;
          for (int k = view.LineStart(i); k < view.LineStart(i + 1); ++k) {
            const char16_t ch = doc.m_pText[k];
            if (width + 1 >= capacity) {
              EXPECT_TRUE(kinsoku && (charclass::IsHanging(ch) || ch == u'\n'))
                  << "line " << i << " overfull at " << k;
            }
            width += charclass::Width(ch);
          }
        }
      }
    }
  }
  if (found == 0) GTEST_SKIP() << "the corpus is not here";
}

TEST_F(CorpusLayoutTest, MixedLineEndsGiveAnEmptyLineForTheStrayLineFeed) {
  const auto file = testsupport::CorpusFile("izumi-onna-keizu.sjis.txt");
  if (!file) GTEST_SKIP() << "the corpus is not here";
  CreateView(240, 320);
  ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file->string())));
  // CR LF LF: the second line feed stands alone on its display line.
  int alone = 0;
  for (int i = 0; i < view.LineCount(); ++i) {
    const int start = view.LineStart(i);
    if (view.LineStart(i + 1) == start + 1 && doc.m_pText[start] == u'\n' && start > 0 &&
        doc.m_pText[start - 1] == u'\n')
      ++alone;
  }
  EXPECT_EQ(alone, 2);
}

}  // namespace
