// The recording surface logs every call with what a test needs to assert on.
#include <gtest/gtest.h>

#include "DrawingTestSupport.h"
#include "platform/RecordingSurface.h"
#include "platform/WindowSurface.h"

using namespace platform;
using drawingtest::MakeFont;
using drawingtest::WhiteImage;
using Kind = DrawRecord::Kind;

// The log gets one record per call at the index of that call, so eight calls on `dc` give indexes
// 0 to 7. Measuring with GetTextExtent is logged like drawing, while making `other` leaves no
// record in dc's log.
TEST(RecordingSurface, LogsEveryCallInOrderWithItsArguments) {
  RecordingSurface dc(240, 320);
  const CFont body = MakeFont(16, 2700, FW_BOLD, u"IPAMincho");
  const int advances[] = {8, 8, 16};

  dc.FillSolidRect(CRect(0, 0, 240, 320), RGB(255, 255, 255));
  dc.SetTextColor(RGB(1, 2, 3));
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(body);
  dc.ExtTextOut(5, 8, u"ab漢", advances);
  dc.TextOut(-3, 400, u"字");
  const CSize extent = dc.GetTextExtent(u"12 / 34");
  RecordingSurface other(10, 10);
  dc.BitBlt(1, 2, 30, 40, other, 5, 6);

  const std::vector<DrawRecord>& log = dc.Records();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].kind, Kind::FillSolidRect);
  EXPECT_EQ(log[0].rect, CRect(0, 0, 240, 320));
  EXPECT_EQ(log[0].color, RGB(255, 255, 255));
  EXPECT_EQ(log[1].kind, Kind::SetTextColor);
  EXPECT_EQ(log[1].color, RGB(1, 2, 3));
  EXPECT_EQ(log[2].kind, Kind::SetBkMode);
  EXPECT_EQ(log[2].mode, TRANSPARENT);
  EXPECT_EQ(log[3].kind, Kind::SelectFont);
  EXPECT_EQ(log[3].fontId, body.Id());
  EXPECT_EQ(log[3].font.lfHeight, 16);
  EXPECT_EQ(log[3].font.lfEscapement, 2700);
  EXPECT_EQ(log[3].font.lfWeight, FW_BOLD);
  EXPECT_EQ(log[3].font.lfPitchAndFamily, 4);
  EXPECT_EQ(GetFaceName(log[3].font), u"IPAMincho");

  // ExtTextOut and TextOut share one kind, and hasAdvances tells them apart. A text record also
  // carries the colour, mode and font set by the earlier calls, so one draw can be checked without
  // replaying the state before it.
  EXPECT_EQ(log[4].kind, Kind::TextOut);
  EXPECT_EQ(log[4].x, 5);
  EXPECT_EQ(log[4].y, 8);
  EXPECT_EQ(log[4].text, u"ab漢");
  EXPECT_TRUE(log[4].hasAdvances);
  EXPECT_EQ(log[4].advances, (std::vector<int>{8, 8, 16}));
  EXPECT_EQ(log[4].color, RGB(1, 2, 3));
  EXPECT_EQ(log[4].mode, TRANSPARENT);
  EXPECT_EQ(log[4].fontId, body.Id());
  EXPECT_EQ(log[4].font.lfEscapement, 2700);

  // Coordinates are logged as given, though x = -3 and y = 400 lie outside the 240 by 320 surface.
  EXPECT_EQ(log[5].kind, Kind::TextOut);
  EXPECT_EQ(log[5].x, -3);
  EXPECT_EQ(log[5].y, 400);
  EXPECT_FALSE(log[5].hasAdvances);
  EXPECT_TRUE(log[5].advances.empty());

  EXPECT_EQ(log[6].kind, Kind::GetTextExtent);
  EXPECT_EQ(log[6].text, u"12 / 34");
  EXPECT_EQ(log[6].extent, extent);
  EXPECT_EQ(log[6].fontId, body.Id());

  EXPECT_EQ(log[7].kind, Kind::BitBlt);
  // The rectangle is the destination, made from corner and size: 1 + 30 = 31 and 2 + 40 = 42. The
  // source corner goes into x and y.
  EXPECT_EQ(log[7].rect, CRect(1, 2, 31, 42));
  EXPECT_EQ(log[7].x, 5);
  EXPECT_EQ(log[7].y, 6);

  EXPECT_EQ(dc.RecordsOf(Kind::TextOut).size(), 2u);
  dc.Clear();
  EXPECT_TRUE(dc.Records().empty());
}

TEST(RecordingSurface, MeasuresLikeTheRealSurfaces) {
  RecordingSurface recording(10, 10);
  FrameImage image = WhiteImage(1, 1);
  WindowSurface window(image);
  for (const CFont& font :
       {MakeFont(15), MakeFont(30, 900, FW_BOLD), MakeFont(9, 0, 0, u"IPAMincho")}) {
    recording.SelectObject(font);
    window.SelectObject(font);
    for (std::u16string_view text : {u"", u"1 / 100", u"漢字かなカナ", u"ｱｲｳ"}) {
      // Both surfaces hold the same font here, so a difference can come from the measuring alone.
      // The empty text is included.
      EXPECT_EQ(recording.GetTextExtent(text), window.GetTextExtent(text));
    }
  }
  // Before any selection: the default font, logged as font 0.
  RecordingSurface fresh(10, 10);
  EXPECT_EQ(fresh.GetTextExtent(u"漢").cy, 16);
  EXPECT_EQ(fresh.Records().at(0).fontId, 0u);
}

TEST(RecordingSurface, AnEmptyFontSelectionAndInvalidTextAreNotLogged) {
  RecordingSurface dc(10, 10);
  dc.SelectObject(CFont());
  // A null text with a length of 2 is refused with false, and the mode 7 with 0. A refused call
  // must leave no record, or a test would count drawing that did not happen.
  EXPECT_FALSE(dc.ExtTextOut(0, 0, nullptr, 2, nullptr));
  EXPECT_EQ(dc.SetBkMode(7), 0);
  EXPECT_TRUE(dc.Records().empty());
}
