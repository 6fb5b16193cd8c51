#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "ViewAccess.h"
#include "app/DocSettingsCommand.h"
#include "app/MainFrame.h"
#include "dialogs/PropFont.h"
#include "document/DocSettingsStore.h"
#include "document/EncodingChoice.h"
#include "document/MakimonoDoc.h"
#include "host/headless/DialogAnswer.h"
#include "platform/Font.h"
#include "platform/FontEngine.h"
#include "platform/TextDecoder.h"
#include "platform/Utf.h"
#include "resources/DialogTemplates.h"
#include "views/MakimonoViewBase.h"

void MarkCharsPerLine(CMakimonoViewBase& view, int nCharsPerLine) {
  view.m_geometry.charsPerLine = nCharsPerLine;
}

namespace {

namespace res = resources;

// Every setting the sheet edits, as the page view holds it.
struct ViewSettings {
  int nFontSize, nPitchFontSize, nLineSpacing, nRubySize, nRubyGap, bShowRuby, nLayout, nDocType,
      nKinsokuArea, bBold;
  std::u16string strFontFace;
  friend bool operator==(const ViewSettings&, const ViewSettings&) = default;
};

ViewSettings Capture(const CMakimonoViewBase& v) {
  return {v.Settings().m_nFontSize, v.PitchFontSize(),         v.Settings().m_nLineSpacing,
          v.Settings().m_nRubySize, v.Settings().m_nRubyGap,   v.Settings().m_bShowRuby,
          v.Settings().m_nLayout,   v.Settings().m_nDocType,   v.Settings().m_nKinsokuArea,
          v.Settings().m_bBold,     v.Settings().m_strFontFace};
}

void Apply(CMakimonoViewBase& v, const ViewSettings& s) {
  Fields(v).m_nFontSize = s.nFontSize;
  PitchField(v) = s.nPitchFontSize;
  Fields(v).m_nLineSpacing = s.nLineSpacing;
  Fields(v).m_nRubySize = s.nRubySize;
  Fields(v).m_nRubyGap = s.nRubyGap;
  Fields(v).m_bShowRuby = s.bShowRuby;
  Fields(v).m_nLayout = s.nLayout;
  Fields(v).m_nDocType = s.nDocType;
  Fields(v).m_nKinsokuArea = s.nKinsokuArea;
  Fields(v).m_bBold = s.bBold;
  Fields(v).m_strFontFace = s.strFontFace;
}

// Settings no page would choose by itself, so a copy that goes astray shows.
const ViewSettings kStart{13, 13, 5, 7, 2, 1, 4, 1, 1, 1, u"IPAMincho"};

// Geometry is only recomputed by a relayout; this value can come from nowhere else.
constexpr int kNotLaidOut = -999;

// The family fontconfig draws this face with: what a page view's body font is made of.
std::u16string DrawnFamily(const std::u16string& face) {
  platform::LOGFONT request;
  request.lfHeight = 16;
  request.lfWeight = platform::FW_NORMAL;
  platform::SetFaceName(request, face);
  platform::CFont font;
  return font.CreateFontIndirect(request) ? platform::Utf8ToUtf16(font.Instance()->FamilyName())
                                          : u"";
}

class DocSettingsSheetTest : public testsupport::AppFixture {
 protected:
  static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd); }
  static CMakimonoViewBase* View() { return Frame()->GetPageView(); }

  // The command as the menu runs it, answered by these `dialog` lines; the script error, if any.
  std::string Command(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) {
      std::string error;
      auto answer = headless::ParseDialogAnswer(line, &error);
      if (!answer) return line + ": " + error;
      host.Dialogs().Push(std::move(*answer));
    }
    MarkCharsPerLine(*View(), kNotLaidOut);
    RunDocSettingsCommand(*Frame());
    return host.Dialogs().TakeError();
  }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (auto& m : host.TakeMessages()) texts.push_back(m.text);
    return texts;
  }
  // Runs `body` inside a started reader that shows a short book.
  void InReader(const std::function<void(CMakimonoViewBase&)>& body) {
    StoreNoPageMargin();  // the line capacities below are measured without one
    const std::string book = Book("book.txt", std::string(400, 'a') + "\n");
    bool ran = false;
    onLoopEnd = [&] {
      ran = true;
      body(*View());
    };
    Run("", book);
    ASSERT_TRUE(ran);
  }
};

TEST_F(DocSettingsSheetTest, CancelChangesNothingAndLaysNothingOut) {
  InReader([&](CMakimonoViewBase& view) {
    Apply(view, kStart);
    EXPECT_EQ(Command({"cancel 1008=0 1009=2 1010=2 1005=3 page=1 1000=20 1002=0 1011=0 1003=0 "
                       "1001=12 1004=0 1020=0"}),
              "");
    EXPECT_EQ(Capture(view), kStart);
    EXPECT_EQ(view.Geometry().charsPerLine, kNotLaidOut);
    // Even with a value on the page that would be refused.
    EXPECT_EQ(Command({"cancel 1005=9"}), "");
    EXPECT_EQ(Capture(view), kStart);
    EXPECT_EQ(view.Geometry().charsPerLine, kNotLaidOut);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{});
  });
}

TEST_F(DocSettingsSheetTest, DirectionAndOrientationMakeTheLayoutAndTakeEffectAtOnce) {
  const struct {
    int direction, orientation, layout;
    bool alongWidth;  // the line capacity comes from the client width
  } cases[] = {
      {0, 0, 0, true},  {0, 1, 1, false}, {0, 2, 2, false},
      {1, 0, 3, false}, {1, 1, 4, true},  {1, 2, 5, true},
  };
  InReader([&](CMakimonoViewBase& view) {
    ASSERT_NE(view.Geometry().cxClient, view.Geometry().cyClient);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.layout);
      Apply(view, kStart);
      EXPECT_EQ(Command({"ok 1008=" + std::to_string(c.direction) +
                         " 1009=" + std::to_string(c.orientation) + " 1010=2"}),
                "");
      ViewSettings expected = kStart;
      expected.nLayout = c.layout;
      expected.nDocType = 2;
      EXPECT_EQ(Capture(view), expected);
      // A fresh store's progress line keeps its band at the columns' foot.
      const int foot = c.layout >= 3 ? view.Geometry().FootBand() : 0;
      const int lineExtent =
          (c.alongWidth ? view.Geometry().cxClient : view.Geometry().cyClient) - foot;
      EXPECT_EQ(view.Geometry().charsPerLine,
                (lineExtent - 5) / kStart.nFontSize - kStart.nKinsokuArea);
    }
  });
}

// Every entry of the document-type list is the type it names, the annotated Aozora type last.
TEST_F(DocSettingsSheetTest, EachDocumentTypeEntryIsItsType) {
  InReader([&](CMakimonoViewBase& view) {
    for (int type = 0; type < 4; ++type) {
      SCOPED_TRACE(type);
      Apply(view, kStart);
      EXPECT_EQ(Command({"ok 1010=" + std::to_string(type)}), "");
      EXPECT_EQ(view.Settings().m_nDocType, type);
    }
  });
}

TEST_F(DocSettingsSheetTest, FontPageValuesReachTheView) {
  InReader([&](CMakimonoViewBase& view) {
    Apply(view, kStart);
    EXPECT_EQ(Command({"ok page=1 1000=20 1002=0 1011=0 1003=0 1001=12 1004=0"}), "");
    ViewSettings expected = kStart;
    expected.nFontSize = expected.nPitchFontSize = 20;
    expected.nLineSpacing = 0;
    expected.bBold = 0;
    expected.bShowRuby = 0;
    expected.nRubySize = 12;
    expected.nRubyGap = 0;
    EXPECT_EQ(Capture(view), expected);
    EXPECT_EQ(view.Geometry().charsPerLine,
              (view.Geometry().cxClient - 5) / 20 - kStart.nKinsokuArea);  // layout 4
    EXPECT_EQ(view.Geometry().linesPerPage, view.Geometry().cyClient / 20);
  });
}

TEST_F(DocSettingsSheetTest, OutOfRangeValuesAreRefusedAndTheSheetStaysOpen) {
  const struct {
    std::string refused, fix;
    std::vector<std::u16string> messages;
    int ViewSettings::*field;
    int fixed;
  } cases[] = {
      {"ok 1005=4",
       "ok 1005=3",
       {u"Please enter an integer between 0 and 3."},
       &ViewSettings::nKinsokuArea,
       3},
      {"ok 1005=-1",
       "ok 1005=0",
       {u"Please enter an integer between 0 and 3."},
       &ViewSettings::nKinsokuArea,
       0},
      {"ok 1005=x", "ok 1005=2", {u"Please enter an integer."}, &ViewSettings::nKinsokuArea, 2},
      {"ok page=1 1000=5",
       "ok 1000=6",
       {u"Please enter an integer between 6 and 24."},
       &ViewSettings::nFontSize,
       6},
      {"ok page=1 1000=25",
       "ok 1000=24",
       {u"Please enter an integer between 6 and 24."},
       &ViewSettings::nFontSize,
       24},
      {"ok page=1 1002=25",
       "ok 1002=24",
       {u"Please enter an integer between 0 and 24."},
       &ViewSettings::nLineSpacing,
       24},
      {"ok page=1 1002=",
       "ok 1002=0",
       {u"Please enter an integer."},
       &ViewSettings::nLineSpacing,
       0},
      {"ok page=1 1001=4",
       "ok 1001=5",
       {u"Please enter an integer between 5 and 12."},
       &ViewSettings::nRubySize,
       5},
      {"ok page=1 1001=13",
       "ok 1001=12",
       {u"Please enter an integer between 5 and 12."},
       &ViewSettings::nRubySize,
       12},
      {"ok page=1 1004=4",
       "ok 1004=3",
       {u"Please enter an integer between 0 and 3."},
       &ViewSettings::nRubyGap,
       3},
      // Leaving the display page is refused too, then its OK: the font page is never reached.
      {"ok 1005=7 page=1",
       "ok 1005=1",
       {u"Please enter an integer between 0 and 3.", u"Please enter an integer between 0 and 3."},
       &ViewSettings::nKinsokuArea,
       1},
  };
  InReader([&](CMakimonoViewBase& view) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.refused);
      Apply(view, kStart);
      EXPECT_EQ(Command({c.refused, c.fix}), "");
      EXPECT_EQ(Messages(), c.messages);
      ViewSettings expected = kStart;
      expected.*(c.field) = c.fixed;
      if (c.field == &ViewSettings::nFontSize) expected.nPitchFontSize = c.fixed;
      EXPECT_EQ(Capture(view), expected);
      EXPECT_NE(view.Geometry().charsPerLine, kNotLaidOut);
    }
    // The refused page is where the next answer lands: 1000 is on the font page only.
    Apply(view, kStart);
    EXPECT_EQ(Command({"ok page=1 1000=99", "ok 1000=18 page=0 1005=0"}), "");
    EXPECT_EQ(view.Settings().m_nFontSize, 18);
    EXPECT_EQ(view.Settings().m_nKinsokuArea, 0);
    Messages();
  });
}

TEST_F(DocSettingsSheetTest, APageNeverShownKeepsItsValues) {
  // Font settings no font page would accept, and a face that is not installed, survive an OK
  // that never showed the font page.
  ViewSettings odd = kStart;
  odd.nFontSize = odd.nPitchFontSize = 30;
  odd.nLineSpacing = 40;
  odd.nRubyGap = 9;
  odd.strFontFace = u"ＭＳ ゴシック";
  InReader([&](CMakimonoViewBase& view) {
    Apply(view, odd);
    EXPECT_EQ(Command({"ok 1008=0 1009=0"}), "");
    ViewSettings expected = odd;
    expected.nLayout = 0;
    EXPECT_EQ(Capture(view), expected);
    EXPECT_EQ(view.Geometry().charsPerLine, (view.Geometry().cxClient - 5) / 30 - odd.nKinsokuArea);
  });
}

TEST_F(DocSettingsSheetTest, AFaceNotInstalledIsKeptUnlessAnotherIsChosen) {
  InReader([&](CMakimonoViewBase& view) {
    ViewSettings missing = kStart;
    missing.strFontFace = u"NoSuchFace Gothic";
    Apply(view, missing);
    EXPECT_EQ(Command({"ok page=1 1000=16"}), "");
    EXPECT_EQ(view.Settings().m_strFontFace, u"NoSuchFace Gothic");
    EXPECT_EQ(view.Settings().m_nFontSize, 16);

    EXPECT_EQ(Command({"ok page=1 1020=0"}), "");
    EXPECT_NE(view.Settings().m_strFontFace, u"NoSuchFace Gothic");
    EXPECT_FALSE(view.Settings().m_strFontFace.empty());
  });
}

TEST_F(DocSettingsSheetTest, KinsokuAreaThreeIsKeptAcrossARestart) {
  const std::string book = Book("book.txt", std::string(400, 'a') + "\n");
  testsupport::StoreBuiltInDefaultVal();  // horizontal: the line runs across the width
  int charsPerLine = 0, cx = 0, fontSize = 0;
  onLoopEnd = [&] {
    EXPECT_EQ(Command({"ok 1014=3"}), "");  // by the arrows, as a user would
    EXPECT_EQ(View()->Settings().m_nKinsokuArea, 3);
    charsPerLine = View()->Geometry().charsPerLine;
    cx = View()->Geometry().cxClient;
    fontSize = View()->Settings().m_nFontSize;
  };
  Run("", book);
  EXPECT_EQ(charsPerLine, (cx - 5) / fontSize - 3);
  const auto stored = ReadDocSettings(platform::Utf8ToUtf16(book));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->m_nKinsokuArea, 3);

  int reloaded = -1;
  onLoopEnd = [&] { reloaded = View()->Settings().m_nKinsokuArea; };
  Run("", book);
  EXPECT_EQ(reloaded, 3);
}

TEST_F(DocSettingsSheetTest, AnEncodingChosenReadsTheBookAgainInItWhereItWas) {
  // Valid UTF-8 with one multi-byte sequence: detected as UTF-8, and as Shift_JIS still the same
  // lines, the first one apart.
  std::string text = "\xE6\x97\xA5\n";
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string book = Book("book.txt", text);
  const std::u16string path = platform::Utf8ToUtf16(book);
  const auto firstChar = [&] { return View()->GetDocument()->m_pText[0]; };
  const char16_t asShiftJis = platform::DecodeText(text, platform::TextEncoding::kCp932)[0];
  ASSERT_NE(asShiftJis, u'日');
  onLoopEnd = [&] {
    CMakimonoViewBase& view = *View();
    ASSERT_EQ(firstChar(), u'日');
    view.SetTopLine(10);
    EXPECT_EQ(Command({"ok 1021=1"}), "");  // Shift_JIS
    EXPECT_EQ(ReadEncodingChoice(path), EncodingChoice::kShiftJis);
    EXPECT_EQ(firstChar(), asShiftJis);
    EXPECT_EQ(view.TopLine(), 10);
    EXPECT_EQ(Command({"cancel 1021=0"}), "");
    EXPECT_EQ(ReadEncodingChoice(path), EncodingChoice::kShiftJis);
    EXPECT_EQ(Command({"ok 1021=0"}), "");  // 自動: the value goes, the detection is back
    EXPECT_EQ(ReadEncodingChoice(path), EncodingChoice::kAuto);
    EXPECT_EQ(firstChar(), u'日');
    EXPECT_EQ(view.TopLine(), 10);
    EXPECT_EQ(Command({"ok 1021=1"}), "");
  };
  Run("", book);
  // The choice comes back with the book, and the combo shows it.
  onLoopEnd = [&] {
    EXPECT_EQ(firstChar(), asShiftJis);
    EXPECT_EQ(Command({"ok"}), "");
    EXPECT_EQ(ReadEncodingChoice(path), EncodingChoice::kShiftJis);
  };
  Run("", book);
}

// The font page on its own, for what its face list shows.
class PropFontTest : public DocSettingsSheetTest {
 protected:
  // The entry selected when the page opens for this face; empty for none.
  std::u16string Shown(const std::u16string& face, CPropFont& page) {
    page.m_strFontFace = face;
    page.m_nFontSize = 14;
    if (!page.BeginModalRun()) return u"<no page>";
    const int sel = page.m_comboFace.GetCurSel();
    return sel < 0 ? u"" : page.m_comboFace.GetLBText(sel);
  }
};

TEST_F(PropFontTest, FaceListAndTheEntryShown) {
  InReader([&](CMakimonoViewBase&) {
    CPropFont page;
    ASSERT_NE(Shown(u"IPAGothic", page), u"<no page>");
    std::vector<std::u16string> entries;
    for (int i = 0; i < page.m_comboFace.GetCount(); ++i)
      entries.push_back(page.m_comboFace.GetLBText(i));
    page.EndModalRun();
    ASSERT_GE(entries.size(), 2u);
    for (const auto& name : entries) EXPECT_NE(name.front(), u'@');
    EXPECT_EQ(entries.size(), platform::EnumFontFamilies().size());

    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"IPAGothic", u"IPAGothic"},
        {u"ipagothic", u"IPAGothic"},        // without regard to case
        {u"IPAP", u"IPAPGothic"},            // a prefix: the first entry that starts with it
        {entries.front(), entries.front()},  // the first entry is searched last, not skipped
        // Not installed, or no name at all: the family the page is drawn with, not an
        // arbitrary entry.
        {u"NoSuchFace Gothic", DrawnFamily(u"NoSuchFace Gothic")},
        {u"ＭＳ ゴシック", DrawnFamily(u"ＭＳ ゴシック")},
        {u"", DrawnFamily(u"")},
    };
    for (const auto& [face, shown] : cases) {
      CPropFont probe;
      EXPECT_EQ(Shown(face, probe), shown) << platform::Utf16ToUtf8(face);
      EXPECT_EQ(probe.m_strFontFace, face) << "showing an entry is no choice";
      if (face == u"NoSuchFace Gothic") {
        const int other = probe.m_comboFace.GetCurSel() == 0 ? 1 : 0;
        probe.UserSelect(res::IDC_FONT_FACE, other);
        EXPECT_EQ(probe.m_strFontFace, entries[std::size_t(other)]);
      }
      probe.EndModalRun();
    }
  });
}

}  // namespace
