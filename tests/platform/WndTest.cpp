// The window's two framebuffers: the one shown and the back one a view prepares ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/Host.h"
#include "platform/Wnd.h"

namespace {

// Counts the times the host is told to show a window again.
class ShowCounter final : public platform::Host {
 public:
  int MessageBox(std::u16string_view, std::u16string_view, unsigned) override {
    return platform::IDOK;
  }
  void FramebufferChanged(CWnd&) override { ++shown; }
  int shown = 0;
};

class PreparingWnd : public CWnd {
 public:
  using CWnd::BackFramebuffer;
  using CWnd::FlipFramebuffers;
  using CWnd::HasBackFramebuffer;
};

// The back framebuffer is made at the client size, a flip shows it without a copy and keeps the
// old picture as the back one, a new size (even the same one) drops it, and without one a flip
// changes nothing.
TEST(Wnd, AFlipShowsTheBackFramebufferAndANewSizeDropsIt) {
  ShowCounter host;
  platform::SetHost(&host);
  PreparingWnd w;
  w.SetClientSize(6, 4);
  EXPECT_FALSE(w.HasBackFramebuffer());
  platform::FrameImage& back = w.BackFramebuffer();
  ASSERT_EQ(back.Width(), 6);
  ASSERT_EQ(back.Height(), 4);
  back.SetPixel(2, 1, platform::RGB(1, 2, 3));
  const std::uint32_t* backPixels = back.Pixels();
  const std::uint32_t* shownPixels = w.Framebuffer().Pixels();

  w.FlipFramebuffers();
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(w.Framebuffer().GetPixel(2, 1), platform::RGB(1, 2, 3));
  EXPECT_EQ(w.Framebuffer().Pixels(), backPixels) << "shown without a copy";
  EXPECT_EQ(w.BackFramebuffer().Pixels(), shownPixels);

  for (const auto& [cx, cy] : {std::pair{6, 4}, std::pair{5, 4}}) {
    w.SetClientSize(cx, cy);
    EXPECT_FALSE(w.HasBackFramebuffer());
    const std::uint32_t* pixels = w.Framebuffer().Pixels();
    w.FlipFramebuffers();
    EXPECT_EQ(w.Framebuffer().Pixels(), pixels) << "no flip without a back framebuffer";
    EXPECT_EQ(w.Framebuffer().Width(), cx);
  }
  EXPECT_EQ(host.shown, 1);
  platform::SetHost(nullptr);
}

}  // namespace
