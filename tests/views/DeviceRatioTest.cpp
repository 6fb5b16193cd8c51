#include <gtest/gtest.h>

#include <cmath>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "platform/FrameImage.h"
#include "platform/WindowSurface.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoSmoothView.h"
#include "views/MakimonoView.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 260;
const char* kSample = TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt";

struct Sizes {
  int fontSize, rubySize, lineSpacing, rubyGap;
};

template <class View>
class DeviceRatioTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  // The sample's first page at `ratio`, the sizes given in device-independent pixels, onto a
  // client of cx x cy device pixels.
  platform::FrameImage Render(double ratio, const Sizes& sizes, int layout, int cx, int cy) {
    auto& v = this->view;
    this->host.SetDevicePixelRatio(ratio);
    this->CreateView(cx, cy);
    v.SetClientSize(cx, cy);  // the anti-aliased view passes over its first size
    EXPECT_TRUE(this->doc.LoadDocument(platform::Utf8ToUtf16(kSample)));
    // Starts from the view's current values, so fields not set below keep them.
    DocSettings settings = v.DipSettings();
    settings.m_nLayout = layout;
    settings.m_nDocType = 2;
    settings.m_bShowRuby = TRUE;
    settings.m_nTopLine = 0;
    settings.m_nFontSize = sizes.fontSize;
    settings.m_nRubySize = sizes.rubySize;
    settings.m_nLineSpacing = sizes.lineSpacing;
    settings.m_nRubyGap = sizes.rubyGap;
    v.SetDipSettings(settings);
    v.Relayout();
    platform::FrameImage image;
    // Both renders start from the same red, so a pixel OnDraw leaves untouched compares equal
    // instead of as noise.
    image.Create(cx, cy, platform::RGB(255, 0, 0));
    platform::WindowSurface surface(image);
    v.OnDraw(&surface);
    return image;
  }

  // Ratio 2 is ratio 1 with every size and the client doubled, pixel for pixel.
  void ExpectRatioTwoIsEverySizeDoubled() {
    const Sizes dip{14, 8, 10, 1};
    const Sizes doubled{28, 16, 20, 2};
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(testing::Message() << "layout " << layout);
      const platform::FrameImage atTwo = Render(2.0, dip, layout, 2 * kWidth, 2 * kHeight);
      const layout::PageGeometry twoGeometry = this->view.Geometry();
      EXPECT_EQ(this->view.Settings().m_nFontSize, 28);
      const platform::FrameImage atOne = Render(1.0, doubled, layout, 2 * kWidth, 2 * kHeight);
      EXPECT_EQ(twoGeometry.charsPerLine, this->view.Geometry().charsPerLine);
      EXPECT_EQ(twoGeometry.linesPerPage, this->view.Geometry().linesPerPage);
      int differing = 0;
      for (int y = 0; y < atOne.Height(); ++y)
        for (int x = 0; x < atOne.Width(); ++x)
          differing += atOne.GetPixel(x, y) != atTwo.GetPixel(x, y);
      EXPECT_EQ(differing, 0);
    }
  }
  // Laid out for a size once it took it: not for the first size the anti-aliased view passes
  // over, not for another size, not once the host's ratio has changed under it.
  void ExpectLaidOutOnlyForTheSizeTaken(bool passesOverFirst) {
    auto& v = this->view;
    this->host.SetDevicePixelRatio(1.0);
    this->CreateView(kWidth, kHeight);
    EXPECT_EQ(v.LaidOutFor(kWidth, kHeight), !passesOverFirst);
    v.SetClientSize(kWidth, kHeight);
    EXPECT_TRUE(v.LaidOutFor(kWidth, kHeight));
    EXPECT_FALSE(v.LaidOutFor(kWidth + 1, kHeight));
    EXPECT_FALSE(v.LaidOutFor(kWidth, kHeight - 1));
    this->host.SetDevicePixelRatio(2.0);
    EXPECT_FALSE(v.LaidOutFor(kWidth, kHeight));
    v.SetClientSize(kWidth, kHeight);
    EXPECT_TRUE(v.LaidOutFor(kWidth, kHeight));
  }
};

using DirectRatioTest = DeviceRatioTest<CMakimonoLegacyView>;
using AntiAliasedRatioTest = DeviceRatioTest<CMakimonoView>;
using SmoothRatioTest = DeviceRatioTest<CMakimonoSmoothView>;

TEST_F(DirectRatioTest, RatioTwoIsEverySizeDoubled) { ExpectRatioTwoIsEverySizeDoubled(); }
TEST_F(AntiAliasedRatioTest, RatioTwoIsEverySizeDoubled) { ExpectRatioTwoIsEverySizeDoubled(); }
TEST_F(DirectRatioTest, IsLaidOutOnlyForTheSizeItTook) { ExpectLaidOutOnlyForTheSizeTaken(false); }
TEST_F(AntiAliasedRatioTest, IsLaidOutOnlyForTheSizeItTook) {
  ExpectLaidOutOnlyForTheSizeTaken(true);
}
TEST_F(SmoothRatioTest, IsLaidOutOnlyForTheSizeItTook) { ExpectLaidOutOnlyForTheSizeTaken(false); }
// The smooth glyphs are made at the device size, so the doubled page is the same to the pixel.
TEST_F(SmoothRatioTest, RatioTwoIsEverySizeDoubled) { ExpectRatioTwoIsEverySizeDoubled(); }

TEST_F(DirectRatioTest, TheRecordAndTheSheetKeepSizesAtRatioOne) {
  const Sizes dip{15, 7, 9, 3};
  Render(2.0, dip, 0, 2 * kWidth, 2 * kHeight);
  EXPECT_EQ(view.Settings().m_nFontSize, 30);
  EXPECT_EQ(view.PitchFontSize(), 30);
  EXPECT_EQ(view.Settings().m_nRubySize, 14);
  EXPECT_EQ(view.Settings().m_nLineSpacing, 18);
  EXPECT_EQ(view.Settings().m_nRubyGap, 6);
  view.SaveDocSettings(doc.m_strFilePath);
  const auto stored = ReadDocSettings(doc.m_strFilePath);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->m_nFontSize, 15);
  EXPECT_EQ(stored->m_nRubySize, 7);
  EXPECT_EQ(stored->m_nLineSpacing, 9);
  EXPECT_EQ(stored->m_nRubyGap, 3);
  EXPECT_EQ(view.DipSettings().m_nFontSize, 15);
}

TEST_F(DirectRatioTest, AMoveToAScreenOfAnotherRatioLaysThePageOutAgain) {
  const Sizes dip{14, 8, 10, 1};
  Render(1.0, dip, 0, kWidth, kHeight);
  const int charsAtOne = view.Geometry().charsPerLine;
  const int placeAtOne = view.PlaceIndex();
  // The same logical window on a denser screen: twice the device pixels.
  host.SetDevicePixelRatio(2.0);
  view.SetClientSize(2 * kWidth, 2 * kHeight);
  EXPECT_EQ(view.Settings().m_nFontSize, 28);
  EXPECT_EQ(view.Settings().m_nLineSpacing, 20);
  EXPECT_NEAR(view.Geometry().charsPerLine, charsAtOne, 1);  // the fixed line margin aside
  EXPECT_EQ(view.PlaceIndex(), placeAtOne);
  // And back: nothing is lost to rounding on the way.
  host.SetDevicePixelRatio(1.0);
  view.SetClientSize(kWidth, kHeight);
  EXPECT_EQ(view.Settings().m_nFontSize, 14);
  EXPECT_EQ(view.Geometry().charsPerLine, charsAtOne);
}

TEST_F(DirectRatioTest, FractionalAndBrokenRatios) {
  struct Case {
    double ratio;
    int fontSize;  // device pixels for 14
  };
  const Case cases[] = {{1.5, 21}, {1.25, 18}, {0.0, 14}, {-2.0, 14}, {1e9, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    Render(c.ratio, {14, 8, 10, 1}, 0, kWidth, kHeight);
    EXPECT_EQ(view.Settings().m_nFontSize, c.fontSize);
    EXPECT_EQ(view.GetDipSizes().fontSize, 14);
    // A field set directly is taken as the device size it is.
    Fields(view).m_nRubySize = 12;
    EXPECT_EQ(view.GetDipSizes().rubySize, int(std::lround(12 / view.DeviceRatio())));
  }
}

}  // namespace

namespace {

// The page with a margin m on a client 2m larger is the page without one, moved by m, inside a
// band of the background.
template <class View>
class PageMarginTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  platform::FrameImage Render(int margin, int layout, int cx, int cy) {
    auto& v = this->view;
    settings::AppSettings owner;
    owner.m_nPageMargin = margin;
    owner.m_clrBack = platform::RGB(250, 240, 200);
    v.ShareDisplaySettings(&owner);
    this->CreateView(cx, cy);
    v.SetClientSize(cx, cy);
    EXPECT_TRUE(this->doc.LoadDocument(platform::Utf8ToUtf16(kSample)));
    Fields(v).m_nLayout = layout;
    Fields(v).m_nDocType = 2;
    Fields(v).m_bShowRuby = TRUE;
    Fields(v).m_nLineSpacing = 10;
    Fields(v).m_nRubySize = 8;  // with its gap of 1, a row short of the spacing: no ink in the margin
    v.SetTopLine(0);
    v.Relayout();
    platform::FrameImage image;
    image.Create(cx, cy, platform::RGB(255, 0, 0));
    platform::WindowSurface surface(image);
    v.OnDraw(&surface);
    v.ShareDisplaySettings(nullptr);
    return image;
  }

  void ExpectMarginMovesThePage() {
    constexpr int m = 13;
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(testing::Message() << "layout " << layout);
      const platform::FrameImage without = Render(0, layout, kWidth, kHeight);
      const platform::FrameImage with = Render(m, layout, kWidth + 2 * m, kHeight + 2 * m);
      int moved = 0, band = 0, inked = 0;
      for (int y = 0; y < with.Height(); ++y)
        for (int x = 0; x < with.Width(); ++x) {
          // Half-open on both axes: with m = 13 the page covers x 13 to 212 and y 13 to 272, and
          // pixel (13, 13) is compared with (0, 0) of the page without a margin.
          const bool inside = x >= m && y >= m && x < kWidth + m && y < kHeight + m;
          if (!inside) {
            // Counts text that strays into the margin as well as red left where the background was
            // not painted.
            band += with.GetPixel(x, y) != platform::RGB(250, 240, 200);
            continue;
          }
          moved += with.GetPixel(x, y) != without.GetPixel(x - m, y - m);
          inked += with.GetPixel(x, y) != platform::RGB(250, 240, 200);
        }
      EXPECT_EQ(moved, 0);
      EXPECT_EQ(band, 0);
      // Without this, two blank pages would pass the comparison.
      EXPECT_GT(inked, 0);
    }
  }
};

using DirectMarginTest = PageMarginTest<CMakimonoLegacyView>;
using AntiAliasedMarginTest = PageMarginTest<CMakimonoView>;
using SmoothMarginTest = PageMarginTest<CMakimonoSmoothView>;

TEST_F(DirectMarginTest, AMarginMovesThePageInEveryLayout) { ExpectMarginMovesThePage(); }
TEST_F(AntiAliasedMarginTest, AMarginMovesThePageInEveryLayout) { ExpectMarginMovesThePage(); }
TEST_F(SmoothMarginTest, AMarginMovesThePageInEveryLayout) { ExpectMarginMovesThePage(); }

TEST_F(DirectMarginTest, TheMarginIsInDeviceIndependentPixels) {
  host.SetDevicePixelRatio(2.0);
  Render(10, 0, 2 * kWidth, 2 * kHeight);
  EXPECT_EQ(view.Geometry().pageMargin, 20);
  EXPECT_EQ(view.Geometry().SlotOrigin(0).y, 20 + view.Settings().m_nLineSpacing);
}

}  // namespace
