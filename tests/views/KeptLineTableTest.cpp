// A size change that leaves the line capacity keeps the line table: the page it shows is the
// page a reader opened at the new size shows at the same top line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"

namespace {

const char* kSample = TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt";

using testsupport::Reader;

template <class View>
class KeptLineTableTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  // The sample in type 3 with ruby, in `layout`, at cx x cy.
  std::unique_ptr<Reader<View>> Open(int layout, int cx, int cy) {
    auto r = std::make_unique<Reader<View>>();
    CMakimonoViewBase& v = r->view;
    EXPECT_EQ(v.OnCreate(), 0);
    v.SetClientSize(cx, cy);
    v.SetClientSize(cx, cy);  // the anti-aliased view ignores its first
    EXPECT_TRUE(r->doc.LoadDocument(platform::Utf8ToUtf16(kSample)));
    Fields(v).m_nLayout = layout;
    Fields(v).m_nDocType = 3;
    Fields(v).m_bShowRuby = TRUE;
    v.Relayout();
    v.UpdateWindow();
    return r;
  }

  static std::vector<int> Table(const CMakimonoViewBase& v) {
    std::vector<int> starts;
    for (int i = 0; i <= v.LineCount(); ++i) starts.push_back(v.LineStart(i));
    return starts;
  }
};

using Views = testing::Types<CMakimonoLegacyView, CMakimonoView>;
TYPED_TEST_SUITE(KeptLineTableTest, Views);

TYPED_TEST(KeptLineTableTest, AResizeWithinTheCapacityShowsTheFreshPage) {
  struct Case {
    int layout;
    int cx, cy;
  };
  // Pages made longer across their lines (taller in layouts 0 and 5, wider in 3), or shorter
  // along them by less than a character.
  const Case cases[] = {{0, 240, 420}, {0, 239, 320}, {3, 320, 320}, {3, 240, 319}, {5, 240, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " " << c.cx << "x" << c.cy);
    auto r = this->Open(c.layout, 240, 320);
    CMakimonoViewBase& v = r->view;
    v.JumpToLine(std::min(12, v.LineCount() - 1));
    v.LineForward();
    const int top = v.TopLine();
    const int place = v.PlaceIndex();
    const std::vector<int> before = this->Table(v);
    v.SetClientSize(c.cx, c.cy);
    v.UpdateWindow();
    ASSERT_EQ(v.Geometry().charsPerLine,
              this->Open(c.layout, 240, 320)->view.Geometry().charsPerLine);
    EXPECT_EQ(v.TopLine(), top);
    EXPECT_EQ(v.PlaceIndex(), place);
    EXPECT_EQ(this->Table(v), before);

    auto fresh = this->Open(c.layout, c.cx, c.cy);
    fresh->view.JumpToLine(top);
    fresh->view.UpdateWindow();
    EXPECT_EQ(this->Table(fresh->view), before);
    const platform::FrameImage& got = v.Framebuffer();
    const platform::FrameImage& want = fresh->view.Framebuffer();
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    EXPECT_TRUE(std::equal(got.Pixels(), got.Pixels() + std::size_t(got.Width()) * got.Height(),
                           want.Pixels()));
  }
}

}  // namespace
