#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "document/DisplaySettings.h"
#include "document/SettingsStore.h"

namespace {

using DisplaySettingsTest = testsupport::ReaderFixture;

TEST_F(DisplaySettingsTest, OverlapIsADecimalHeldToOneLineOrNone) {
  EXPECT_EQ(ReadDisplaySettings().nOverlap, 0);  // absent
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

}  // namespace
