#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/CharClass.h"
#include "layout/LaidLine.h"
#include "layout/LineLayout.h"
#include "layout/Notation.h"

namespace {

using testsupport::ReaderFixture;

class CorpusLayoutTest : public ReaderFixture {
 protected:
  // The display lines of the loaded book: its line-start table, end mark included.
  std::vector<int> Starts(const linelayout::Rules& rules, aozora::LineData* data = nullptr) {
    const char16_t* text = doc.m_pText.get();
    const int length = doc.m_nTextLength;
    const int count = linelayout::RunPass(text, length, rules, nullptr);
    std::vector<int> starts(count + 1);
    EXPECT_EQ(linelayout::RunPass(text, length, rules, starts.data(), data), count);
    starts[count] = length - 1;
    return starts;
  }

  std::u16string Drawn(const std::vector<int>& starts, int line) const {
    const char16_t* text = doc.m_pText.get();
    const int end = aozora::DrawnEnd(text, starts[line], starts[line + 1]);
    return aozora::DrawnText(text + starts[line], end - starts[line], true);
  }
};

std::vector<std::filesystem::path> CorpusBooks() {
  std::vector<std::filesystem::path> books;
  const auto readme = testsupport::CorpusFile("README.md");
  if (!readme) return books;
  for (const auto& entry : std::filesystem::directory_iterator(readme->parent_path()))
    if (entry.path().extension() == ".txt") books.push_back(entry.path());
  std::sort(books.begin(), books.end());
  return books;
}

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
        Fields(view).m_nDocType = docType;
        Fields(view).m_nKinsokuArea = kinsoku;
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
  if (found == 0) FAIL() << "corpus missing";
}

TEST_F(CorpusLayoutTest, MixedLineEndsGiveAnEmptyLineForTheStrayLineFeed) {
  const auto file = testsupport::CorpusFile("izumi-onna-keizu.sjis.txt");
  if (!file) FAIL() << "corpus missing";
  CreateView(240, 320);
  ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file->string())));
  view.FinishLayout();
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

// Types 0 to 2 keep the tables they had before type 3 came: a check of every table, over two
// line lengths, both hanging settings and all three types, per book. Left out: the book with
// lone CRs and the UTF-8 one, whose line ends and decoding are meant to change.
TEST_F(CorpusLayoutTest, TypesZeroToTwoKeepTheirTables) {
  struct Expected {
    const char* name;
    std::uint64_t check;
  };
  const Expected books[] = {
      {"akutagawa-wagaya-no-kogan.sjis.txt", 0x23c62d44994a1599ull},
      {"dostoevsky-tsumi-to-batsu.sjis.txt", 0x20170a3f685f3fc9ull},
      {"fukuzawa-kairekiben.sjis.txt", 0x406f17b1c0fb90beull},
      {"hozumi-hoso-yawa.sjis-invalid.txt", 0x9ed691e285480855ull},
      {"izumi-onna-keizu.sjis.txt", 0xf5bd88e296561d26ull},
      {"natsume-botchan.sjis.txt", 0xdb25aef9f32f750aull},
      {"osatake-ooka-seidan.sjis.txt", 0x6ce7d8b897af4b6aull},
      {"poe-gunshu-no-hito.sjis.txt", 0x2e54eef9179d9087ull},
  };
  int found = 0;
  for (const Expected& book : books) {
    const auto file = testsupport::CorpusFile(book.name);
    if (!file) continue;
    ++found;
    ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file->string())));
    std::uint64_t check = 14695981039346656037ull;
    const auto mix = [&check](std::uint64_t v) {
      for (int b = 0; b < 8; ++b) check = (check ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ull;
    };
    for (int docType = 0; docType < 3; ++docType)
      for (int charsPerLine : {12, 23})
        for (int kinsoku = 0; kinsoku < 2; ++kinsoku)
          for (int start : Starts({docType, charsPerLine, kinsoku})) mix(std::uint64_t(start));
    EXPECT_EQ(check, book.check) << book.name << " now 0x" << std::hex << check;
  }
  if (found == 0) FAIL() << "corpus missing";
}

// Real text never hangs as many characters as a full line takes: with that limit lifted every
// book gives the very same tables, for short lines as well as long ones.
TEST_F(CorpusLayoutTest, TheHangingLimitChangesNoRealBook) {
  const auto books = CorpusBooks();
  if (books.empty()) FAIL() << "corpus missing";
  for (const auto& path : books) {
    ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(path.string())));
    for (int docType = 0; docType < 3; ++docType)
      for (int charsPerLine : {1, 2, 7, 20}) {
        SCOPED_TRACE(testing::Message()
                     << path.filename() << " type " << docType << " " << charsPerLine);
        const linelayout::Rules limited{docType, charsPerLine, 1};
        linelayout::Rules unlimited = limited;
        unlimited.nMaxHanging = INT32_MAX;
        EXPECT_EQ(Starts(limited), Starts(unlimited));
      }
  }
}

// In type 3 no real book draws an annotation, and every display line holds drawn text unless
// its source line is blank (with hanging on, a full line never leaves its line feed alone).
TEST_F(CorpusLayoutTest, TypeThreeDrawsNoAnnotationAndNoEmptyLineForMarkup) {
  const auto books = CorpusBooks();
  if (books.empty()) FAIL() << "corpus missing";
  for (const auto& path : books) {
    ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(path.string())));
    const char16_t* text = doc.m_pText.get();
    for (int charsPerLine : {9, 20, 40}) {
      SCOPED_TRACE(testing::Message() << path.filename() << " " << charsPerLine);
      aozora::LineData data;
      const std::vector<int> starts = Starts({notation::kAozoraAnnotated, charsPerLine, 1}, &data);
      const int count = int(starts.size()) - 1;
      ASSERT_EQ(int(data.lines.size()), count);
      int drawnLines = 0;
      for (int i = 0; i < count; ++i) {
        ASSERT_LE(starts[i], starts[i + 1]) << "line " << i;
        const std::u16string drawn = Drawn(starts, i);
        EXPECT_EQ(drawn.find(u"［＃"), std::u16string::npos)
            << "line " << i << ": " << platform::Utf16ToUtf8(drawn);
        if (!drawn.empty()) {
          ++drawnLines;
          continue;
        }
        const int start = starts[i];
        const bool blankSource =
            (start == 0 || aozora::EndsLine(text, start - 1)) &&
            (aozora::EndsLine(text, start) || (text[start] == u'\r' && text[start + 1] == u'\n'));
        // A picture's line draws the picture, not text.
        const bool picture = (data.lines[i].flags & aozora::LineInfo::kPicture) != 0;
        EXPECT_TRUE(blankSource || picture || i == count - 1) << "empty line " << i << " at " << start;
        EXPECT_EQ(data.lines[i].flags & aozora::LineInfo::kEndAligned, 0) << "line " << i;
      }
      // At least one line per source line with drawn text; at most the type-2 lines of a
      // line one cell long.
      EXPECT_LE(count, int(Starts({notation::kAozoraBunko, 1, 1}).size()) - 1);
      EXPECT_GT(drawnLines, 0);
      for (int i = 0; i < count; ++i) {
        const aozora::LineInfo& info = data.lines[i];
        EXPECT_GE(info.indent, 0);
        EXPECT_LT(info.indent, 2 * charsPerLine);
        if (i == 0) {
          EXPECT_EQ(info.flags & aozora::LineInfo::kPageBreakBefore, 0);
        }
      }
    }
  }
}

// The headings of each real book are its 見出し annotations after the legend, in order, each
// found on the display line it names.
TEST_F(CorpusLayoutTest, TypeThreeHeadingsAreTheBooksHeadingAnnotations) {
  const auto books = CorpusBooks();
  if (books.empty()) FAIL() << "corpus missing";
  int headings = 0;
  for (const auto& path : books) {
    SCOPED_TRACE(path.filename());
    ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(path.string())));
    const std::u16string_view text(doc.m_pText.get(), doc.m_nTextLength - 1);
    const auto legend = aozora::FindLegend(text.data(), int(text.size()) + 1);
    // Every opening or backward 見出し annotation ends in 見出し］; the closing ones in 終わり］.
    int annotations = 0;
    for (std::size_t k = text.find(u"見出し］", legend ? legend->end : 0);
         k != std::u16string_view::npos; k = text.find(u"見出し］", k + 1))
      ++annotations;
    aozora::LineData data;
    const std::vector<int> starts = Starts({notation::kAozoraAnnotated, 20, 1}, &data);
    EXPECT_EQ(int(data.headings.size()), annotations);
    int lastLine = 0;
    for (const aozora::Heading& h : data.headings) {
      EXPECT_GE(h.line, lastLine);
      lastLine = h.line;
      EXPECT_GE(h.level, 1);
      EXPECT_LE(h.level, 3);
      ASSERT_FALSE(h.text.empty()) << "heading at " << h.begin;
      ASSERT_LT(h.line, int(starts.size()) - 1);
      EXPECT_NE(data.lines[h.line].heading, 0) << "line " << h.line;
      std::u16string around;
      for (int i = h.line; i < int(starts.size()) - 1 && around.size() < h.text.size() + 40; ++i)
        around += Drawn(starts, i);
      EXPECT_EQ(around.find(h.text.substr(0, 10)), 0u)
          << platform::Utf16ToUtf8(h.text) << " / " << platform::Utf16ToUtf8(around);
    }
    headings += int(data.headings.size());
  }
  EXPECT_GT(headings, 300);
}

// No line break falls inside a short ruby base in a real book: laid out narrow, horizontally and
// vertically, with and without hanging, every reading has the whole base it has on a line with
// no breaks at all (where the lines have room for a base).
TEST_F(CorpusLayoutTest, TypeThreeKeepsEveryShortBaseWholeWithItsReading) {
  CreateView(240, 320);
  using Pairs = std::map<std::pair<std::u16string, std::u16string>, int>;
  // (base, reading) by count, for bases short enough for any line of the narrow layouts.
  const auto readings = [&](const linelayout::Rules& rules) {
    aozora::LineData data;
    const std::vector<int> starts = Starts(rules, &data);
    const layout::BookLines book{doc.m_pText.get(), doc.m_nTextLength, starts.data(),
                                 static_cast<int>(starts.size()) - 1, &data,
                                 notation::kAozoraAnnotated, rules.bVertical};
    Pairs pairs;
    for (int n = 0; n < book.lineCount; ++n) {
      // Lines set against the end or indented far may have too little room for any base.
      const aozora::LineInfo& info = data.lines[n];
      if ((info.flags & aozora::LineInfo::kEndAligned) || info.indent > 2 * 12) continue;
      const std::optional<layout::LaidLine> line = layout::LayOutLine(book, n);
      for (const layout::SideText& side : layout::SideTexts(*line))
        if (side.base.size() <= 4) ++pairs[{side.base, side.text}];
    }
    return pairs;
  };
  // The first pair the two hold a different number of times.
  const auto firstDifference = [](const Pairs& got, const Pairs& want) {
    for (const auto& [pair, count] : want) {
      const auto it = got.find(pair);
      if (it == got.end() || it->second != count)
        return platform::Utf16ToUtf8(pair.first + u" " + pair.second) + " " +
               std::to_string(it == got.end() ? 0 : it->second) + " for " + std::to_string(count);
    }
    for (const auto& [pair, count] : got)
      if (!want.count(pair)) return platform::Utf16ToUtf8(pair.first + u" " + pair.second);
    return std::string();
  };
  int books = 0;
  for (const auto& path : CorpusBooks()) {
    ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(path.string())));
    ++books;
    for (const bool vertical : {false, true}) {
      linelayout::Rules whole{notation::kAozoraAnnotated, 100000, 0};
      whole.bVertical = vertical;
      const Pairs want = readings(whole);
      for (const int kinsoku : {0, 1}) {
        SCOPED_TRACE(testing::Message() << path.filename() << (vertical ? " vertical" : "")
                                        << " kinsoku " << kinsoku);
        linelayout::Rules narrow{notation::kAozoraAnnotated, 23, kinsoku};
        narrow.bVertical = vertical;
        EXPECT_EQ(firstDifference(readings(narrow), want), "");
      }
    }
  }
  EXPECT_GT(books, 0) << "corpus missing";
}

}  // namespace
