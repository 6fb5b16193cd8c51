#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"

namespace {

using testsupport::ReaderFixture;

class MakimonoViewBaseTest : public ReaderFixture {
 protected:
  void SetResume(const char16_t* bootResume, const std::u16string& file) {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    settings::WriteString(*key, settings::kBootResume.name, bootResume);
    settings::WriteString(*key, settings::kResumeFile.name, file);
  }
  std::u16string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return WriteBook("lines.txt", text);
  }
};

TEST_F(MakimonoViewBaseTest, WithoutDefaultRecordTheBuiltInSettingsStay) {
  CreateView();
  EXPECT_EQ(view.Settings().m_nFontSize, 14);
  EXPECT_EQ(view.PitchFontSize(), 14);
  EXPECT_EQ(view.Settings().m_nLineSpacing, 8);
  EXPECT_EQ(view.Settings().m_nRubySize, 8);
  EXPECT_EQ(view.Settings().m_nRubyGap, 1);
  EXPECT_EQ(view.Settings().m_bShowRuby, FALSE);
  EXPECT_EQ(view.Settings().m_nLayout, 0);
  EXPECT_EQ(view.Settings().m_nDocType, 0);
  EXPECT_EQ(view.Settings().m_nKinsokuArea, 0);
  EXPECT_EQ(view.Settings().m_bBold, FALSE);
  EXPECT_EQ(view.Settings().m_strFontFace, u"");
  EXPECT_EQ(view.SpecialCharCount(), 54);
  EXPECT_EQ(view.createFonts, 1);  // from the size change's layout; no record was loaded
}

TEST_F(MakimonoViewBaseTest, CreationTakesTheDefaultRecord) {
  DocSettings s;
  s.m_nFontSize = 20;
  s.m_nLayout = 3;
  s.m_strFontFace = u"IPA明朝";
  StoreDocSettings(u"x", s, u"x");
  CreateView();
  EXPECT_EQ(view.Settings().m_nFontSize, 20);
  EXPECT_EQ(view.PitchFontSize(), 20);
  EXPECT_EQ(view.Settings().m_nLayout, 3);
  EXPECT_EQ(view.Settings().m_strFontFace, u"IPA明朝");
}

TEST_F(MakimonoViewBaseTest, GeometryFollowsTheLayout) {
  struct Case {
    int layout, cx, cy, kinsoku, chars, lines;
  };
  // pitch 22; characters run along the width in layouts 0, 4 and 5.
  const Case cases[] = {
      {0, 240, 320, 0, 16, 14}, {1, 240, 320, 0, 22, 10}, {2, 240, 320, 0, 22, 10},
      {3, 240, 320, 0, 22, 10}, {4, 240, 320, 0, 16, 14}, {5, 240, 320, 1, 15, 14},
      {0, 18, 21, 0, 0, 0},     {0, 10, 320, 0, 0, 14},   {0, 4, 320, 2, -2, 14},
  };
  CreateView();
  for (const Case& c : cases) {
    Fields(view).m_nLayout = c.layout;
    Fields(view).m_nKinsokuArea = c.kinsoku;
    view.SetClientSize(c.cx, c.cy);
    EXPECT_EQ(view.Geometry().charsPerLine, c.chars)
        << "layout " << c.layout << " " << c.cx << "x" << c.cy;
    EXPECT_EQ(view.Geometry().linesPerPage, c.lines)
        << "layout " << c.layout << " " << c.cx << "x" << c.cy;
  }
}

TEST_F(MakimonoViewBaseTest, RelayoutKeepsTheLineHoldingTheOldTopCharacter) {
  CreateView(5 + 14 * 10, 320);  // ten full-width characters a line
  // Four display lines of ten, then a short one.
  std::string text;
  for (int i = 0; i < 42; ++i) text += "\x88\x9f";  // 亜
  const auto book = WriteBook("b.txt", text);
  testsupport::StoreBuiltInDefaultVal();  // horizontal, 14 pixels
  ASSERT_TRUE(doc.LoadDocument(book));
  ASSERT_EQ(view.LineCount(), 5);
  view.SetTopLine(3);                                // starts at character 30
  Fields(view).m_nFontSize = PitchField(view) = 28;  // five a line: character 30 begins line 6
  view.Validate();
  view.Relayout();
  EXPECT_TRUE(view.IsInvalid());
  EXPECT_FALSE(view.EraseRequested());
  EXPECT_EQ(view.TopLine(), 6);
  EXPECT_EQ(view.LineStart(view.TopLine()), 30);

  Fields(view).m_nFontSize = PitchField(view) = 14;
  view.SetTopLine(7);  // character 35 now lies inside line 3
  view.Relayout();
  EXPECT_EQ(view.TopLine(), 3);

  view.SetTopLine(4);  // the last line: stays the last line when nothing starts after it
  view.Relayout();
  EXPECT_EQ(view.TopLine(), 4);
}

TEST_F(MakimonoViewBaseTest, TopTextLineCountsLineFeedsBeforeTheTopLine) {
  CreateView();
  ASSERT_TRUE(doc.LoadDocument(Lines(10)));
  EXPECT_EQ(view.GetTopTextLine(), 0);
  view.SetTopLine(4);
  EXPECT_EQ(view.GetTopTextLine(), 4);
  view.SetTopLine(view.LineCount());
  EXPECT_EQ(view.GetTopTextLine(), 10);
  view.ReleaseLineTable();
  EXPECT_EQ(view.GetTopTextLine(), 0);
}

TEST_F(MakimonoViewBaseTest, AnIgnoredSizeChangeChangesNothing) {
  SetResume(u"1", Lines(3));
  ASSERT_EQ(view.OnCreate(), 0);
  SkipNextSizeField(view) = TRUE;
  view.SetClientSize(240, 320);
  EXPECT_FALSE(SkipNextSizeField(view));
  EXPECT_EQ(view.Geometry().cxClient, 0);
  EXPECT_EQ(view.createBackBuffer, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());  // no resume check either
  view.SetClientSize(240, 320);
  EXPECT_EQ(view.Geometry().cxClient, 240);
  EXPECT_EQ(view.createBackBuffer, 1);
  EXPECT_FALSE(doc.m_strFilePath.empty());
}

TEST_F(MakimonoViewBaseTest, ResumeFileIsReopenedOnceAtTheFirstSizeChange) {
  const auto first = Lines(40);
  const auto second = WriteBook("second.txt", "second\n");
  SetResume(u"1", first);
  CreateView();
  EXPECT_EQ(doc.m_strFilePath, first);
  ASSERT_TRUE(doc.LoadDocument(second));  // ResumeFile now names the document left
  view.SetClientSize(320, 240);
  EXPECT_EQ(doc.m_strFilePath, second);  // a later size change never switches
}

TEST_F(MakimonoViewBaseTest, BootResumeCountsAsOnOnlyWithALeadingOne) {
  const std::pair<const char16_t*, bool> cases[] = {{u"1", true},  {u"1x", true}, {u"10", true},
                                                    {u"0", false}, {u"", false},  {u"x1", false}};
  for (const auto& [value, on] : cases) {
    testsupport::TempDir other;
    ASSERT_TRUE(platform::Registry::Open(other.File("r.sqlite3").string()));
    CMakimonoDoc d;
    testsupport::CountingView v;
    d.AddView(&v);
    const auto book = WriteBook("resume.txt", "text\n");
    SetResume(value, book);
    ASSERT_EQ(v.OnCreate(), 0);
    v.SetClientSize(240, 320);
    EXPECT_EQ(d.m_strFilePath == book, on) << platform::Utf16ToUtf8(value);
  }
}

TEST_F(MakimonoViewBaseTest, DestructionStoresTheDocumentOrTheEmptyName) {
  CreateView();
  Fields(view).m_nFontSize = 18;
  view.OnDestroy();
  EXPECT_EQ(ReadDocSettings(u"")->m_nFontSize, 18);
  EXPECT_EQ(settings::ReadString(settings::kResumeFile), u"");

  const auto book = Lines(50);
  ASSERT_TRUE(doc.LoadDocument(book));
  view.SetTopLine(7);
  view.OnDestroy();
  EXPECT_EQ(ReadDocSettings(book)->m_nTopLine, 7);
  EXPECT_EQ(ReadDocSettings(u"DefaultVal")->m_nTopLine, 7);
  EXPECT_EQ(settings::ReadString(settings::kResumeFile), book);
}

TEST_F(MakimonoViewBaseTest, NoMemoryForTheLineTableEmptiesTheDocument) {
  CreateView();
  ASSERT_TRUE(doc.LoadDocument(Lines(200)));
  platform::SetAllocationLimitForTesting(400);  // 201 lines + 10 spare do not fit
  view.Relayout();
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_FALSE(view.HasLineTable());
}

// A table that outgrows the room reserved for it, and cannot have more, fails the same way.
TEST_F(MakimonoViewBaseTest, NoMemoryToGrowTheLineTableEmptiesTheDocument) {
  CreateView();
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "a\n";
  ASSERT_TRUE(doc.LoadDocument(WriteBook("short-lines.txt", text)));
  ASSERT_EQ(view.LineCount(), 2001);
  // Room for a few hundred entries: what a text of this length would take with full lines.
  platform::SetAllocationLimitForTesting(2000);
  view.Relayout();
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_FALSE(view.HasLineTable());
}

// A size change lays the table out again only when the line capacity changes: across a taller
// horizontal page or a wider vertical one the table, the top line and the place stay. A heap
// that refuses every table tells the two apart.
TEST_F(MakimonoViewBaseTest, OnlySizesThatChangeTheCapacityLayTheTableOutAgain) {
  struct Case {
    const char* name;
    int layout;
    int cx, cy;
    bool kept;
  };
  const Case cases[] = {
      {"horizontal, taller", 0, 240, 500, true},
      {"horizontal, narrower within the same capacity", 0, 236, 320, true},
      {"horizontal, wider", 0, 300, 320, false},
      {"vertical, wider", 3, 400, 320, true},
      {"vertical, taller", 3, 240, 400, false},
  };
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "line " + std::to_string(i) + " of a book whose lines wrap\n";
  const std::u16string book = WriteBook("wrapping.txt", text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateView();
    ASSERT_TRUE(doc.LoadDocument(book));
    Fields(view).m_nLayout = c.layout;
    Fields(view).m_nFontSize = PitchField(view) = 14;  // 16 characters on 240 pixels, and on 236
    Fields(view).m_nKinsokuArea = 0;
    view.Relayout();
    view.JumpToLine(40);
    const int count = view.LineCount();
    const int place = view.PlaceIndex();
    Messages();
    platform::SetAllocationLimitForTesting(16);
    view.SetClientSize(c.cx, c.cy);
    platform::SetAllocationLimitForTesting(0);
    if (c.kept) {
      EXPECT_TRUE(Messages().empty());
      EXPECT_EQ(view.LineCount(), count);
      EXPECT_EQ(view.TopLine(), 40);
      EXPECT_EQ(view.PlaceIndex(), place);
    } else {
      EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
      EXPECT_FALSE(view.HasLineTable());
    }
    view.SetClientSize(240, 320);
  }
}

// A relayout the reader asks for (settings, zoom) lays the table out whatever it held.
TEST_F(MakimonoViewBaseTest, ARelayoutAskedForLaysTheTableOutAgain) {
  CreateView();
  ASSERT_TRUE(doc.LoadDocument(Lines(50)));
  platform::SetAllocationLimitForTesting(16);
  view.Relayout();
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
}

}  // namespace
