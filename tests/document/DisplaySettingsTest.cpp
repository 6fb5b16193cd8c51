/*
 * Checks how stored display settings turn into the ones in force. The overlap goes through the
 * store as text and comes back as 0 or 1. Colours are set straight on an AppSettings and pass
 * through DisplaySettingsOf, which may replace them, while HasUnreadableColours tells whether the
 * user should be warned. The colour tests need no store, but those that follow the desktop palette
 * need a host installed for as long as they run.
 */
#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "document/ColorPresets.h"
#include "document/DisplaySettings.h"
#include "document/SettingsStore.h"
#include "platform/Host.h"

namespace {

using DisplaySettingsTest = testsupport::ReaderFixture;

TEST_F(DisplaySettingsTest, OverlapIsADecimalHeldToOneLineOrNone) {
  EXPECT_EQ(ReadDisplaySettings().nOverlap, 0);  // absent
  // Leading spaces are skipped and trailing text ignored, so " 1" and "1x" give 1. Numbers above 1
  // are held to 1 and negative ones to 0. Digits too many for an integer count as unreadable and
  // give 0, not the upper limit.
  const std::pair<const char16_t*, int> cases[] = {{u"1", 1},
                                                   {u"0", 0},
                                                   {u" 1", 1},
                                                   {u"1x", 1},
                                                   {u"x1", 0},
                                                   {u"", 0},
                                                   {u"2", 1},
                                                   {u"1000", 1},
                                                   {u"-1", 0},
                                                   {u"-2147483648", 0},
                                                   {u"99999999999999999999", 0}};
  for (const auto& [text, overlap] : cases) {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    settings::WriteString(*key, settings::kOverlap.name, text);
    EXPECT_EQ(ReadDisplaySettings().nOverlap, overlap) << platform::Utf16ToUtf8(text);
  }
}

TEST(DisplayColoursTest, UnreadableColoursGiveBlackOnWhite) {
  using platform::RGB;
  // The limit lies at a contrast of about 1.5 to 1, far below what comfortable reading needs, so
  // that only pairs that really vanish are overruled. The two grey pairs on 100 stand on either
  // side of it.
  const struct {
    platform::COLORREF fore, back;
    bool readable;
  } cases[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255), true},
      {RGB(255, 255, 255), RGB(0, 0, 0), true},  // white on black is the user's choice
      {RGB(40, 20, 90), RGB(250, 240, 200), true},
      {RGB(0, 0, 0), RGB(0, 0, 0), false},
      {RGB(255, 0, 0), RGB(255, 0, 0), false},
      {RGB(128, 128, 128), RGB(150, 150, 150), false},  // near: about 1.3 to 1
      {RGB(255, 255, 0), RGB(255, 255, 255), false},    // yellow on white
      {RGB(0, 0, 255), RGB(0, 0, 0), true},             // dark, but 2.4 to 1
      {RGB(100, 100, 100), RGB(130, 130, 130), true},   // just above 1.5 to 1
      {RGB(100, 100, 100), RGB(125, 125, 125), false},  // just below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.fore << " on " << c.back);
    settings::AppSettings owner;
    // Set to something other than its default to show that replacing the colours leaves the other
    // settings alone.
    owner.m_nOverlap = 1;
    owner.m_clrFore = c.fore;
    owner.m_clrBack = c.back;
    EXPECT_EQ(HasUnreadableColours(owner), !c.readable);
    const DisplaySettings inForce = DisplaySettingsOf(owner);
    EXPECT_EQ(inForce.nOverlap, 1);
    // Both colours are replaced together: keeping one of them could give another unreadable pair,
    // such as a white text on the white background.
    EXPECT_EQ(inForce.clrFore, c.readable ? c.fore : RGB(0, 0, 0));
    EXPECT_EQ(inForce.clrBack, c.readable ? c.back : RGB(255, 255, 255));
    // The same whichever colour is the text.
    EXPECT_DOUBLE_EQ(ContrastRatio(c.fore, c.back), ContrastRatio(c.back, c.fore));
  }
  // The ends of the scale. Black has luminance 0 and white 1, and the ratio adds 0.05 to each:
  // 1.05 / 0.05 is 21. Equal colours give 1.
  EXPECT_DOUBLE_EQ(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(RGB(7, 8, 9), RGB(7, 8, 9)), 1.0);
}

// A host whose desktop palette is dark or light as set.
class PaletteHost final : public platform::Host {
 public:
  // Answers at once, so no message box can hold up a test.
  int MessageBox(std::u16string_view, std::u16string_view, unsigned) override {
    return platform::IDOK;
  }
  bool IsDarkPalette() const override { return dark; }
  bool dark = false;
};

TEST(DisplayColoursTest, FollowingThePaletteDrawsItsPresetOverTheStoredColours) {
  using platform::RGB;
  PaletteHost host;
  // The host is a local whose address is kept globally, so it must be taken out again before the
  // test returns. The loop uses EXPECT and not ASSERT, which would return early and skip that.
  platform::SetHost(&host);
  // The palette counts only when it is followed: the first two rows differ in it and give the same
  // colours. In the last row the stored pair has a contrast of 1, so the white preset is drawn and
  // the user is warned.
  const struct {
    bool follow, dark;
    platform::COLORREF storedFore, storedBack;
    ColorPreset inForce;
    bool warned;
  } cases[] = {
      {false, false, RGB(1, 2, 3), RGB(200, 210, 220), {RGB(1, 2, 3), RGB(200, 210, 220)}, false},
      {false, true, RGB(1, 2, 3), RGB(200, 210, 220), {RGB(1, 2, 3), RGB(200, 210, 220)}, false},
      {true, false, RGB(1, 2, 3), RGB(200, 210, 220), kWhitePreset, false},
      {true, true, RGB(1, 2, 3), RGB(200, 210, 220), kDarkPreset, false},
      // Unreadable stored colours are not what the page shows, so they are no fault then.
      {true, true, RGB(9, 9, 9), RGB(9, 9, 9), kDarkPreset, false},
      {false, true, RGB(9, 9, 9), RGB(9, 9, 9), kWhitePreset, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "follow " << c.follow << " dark " << c.dark);
    host.dark = c.dark;
    settings::AppSettings owner;
    owner.m_bFollowPalette = c.follow;
    owner.m_clrFore = c.storedFore;
    owner.m_clrBack = c.storedBack;
    const DisplaySettings shown = DisplaySettingsOf(owner);
    EXPECT_EQ(shown.clrFore, c.inForce.clrFore);
    EXPECT_EQ(shown.clrBack, c.inForce.clrBack);
    EXPECT_EQ(HasUnreadableColours(owner), c.warned);
    // The preset affects what is drawn only; the user's own colours stay as stored for when
    // following is switched off.
    EXPECT_EQ(owner.m_clrFore, c.storedFore);
  }
  platform::SetHost(nullptr);
}

// The presets must reach 7 to 1, well above the limit at which stored colours are rejected, so a
// fallback can never need a fallback itself.
TEST(DisplayColoursTest, ThePresetsAreReadable) {
  for (const ColorPreset& preset : {kWhitePreset, kSepiaPreset, kDarkPreset})
    EXPECT_GE(ContrastRatio(preset.clrFore, preset.clrBack), 7.0) << std::hex << preset.clrBack;
}

}  // namespace
