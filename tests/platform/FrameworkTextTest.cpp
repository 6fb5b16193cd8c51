/*
 * Checks that the language of the framework's messages is chosen from the locale variables, with
 * LC_ALL before LC_MESSAGES before LANG, and that the English and Japanese texts of a message
 * agree in their placeholders.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/FrameworkText.h"

namespace {

TEST(FrameworkTextTest, JapaneseSessionsAreFoundAsSetlocaleReadsTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, "ja", true},
      {nullptr, nullptr, "ja_JP@euro", true},
      {"", "", "ja_JP.eucJP", true},  // an empty variable counts as unset
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", true},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", false},  // LC_ALL wins
      {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", false},
      {nullptr, nullptr, "jv_ID", false},
      {nullptr, nullptr, "jam", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    EXPECT_EQ(platform::IsJapaneseLocale(c.lcAll, c.lcMessages, c.lang), c.japanese);
  }
}

TEST(FrameworkTextTest, EveryMessageHasBothLanguagesWithTheSamePlaceholders) {
  using platform::FrameworkText;
  for (FrameworkText t :
       {FrameworkText::kEnterInteger, FrameworkText::kEnterIntegerBetween,
        FrameworkText::kEnterNoMoreThanChars, FrameworkText::kFailedToOpenDocument,
        FrameworkText::kOpenTitle, FrameworkText::kAllFilesFilter}) {
    // The language is one setting shared by the process, so both texts are copied into strings
    // around the switch and English is put back before anything is checked.
    platform::SetJapaneseFrameworkText(false);
    const std::u16string english(platform::GetFrameworkText(t));
    platform::SetJapaneseFrameworkText(true);
    const std::u16string japanese(platform::GetFrameworkText(t));
    platform::SetJapaneseFrameworkText(false);
    EXPECT_NE(english, japanese);
    // The English text must start with an ASCII character and the Japanese one must contain a
    // character beyond ASCII, so texts entered the wrong way round are caught.
    EXPECT_LT(english[0], u'\x80');
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](char16_t c) { return c > 0x80; }));
    // Compares whether a placeholder occurs, not where, since word order may differ between the
    // languages.
    for (const char16_t* placeholder : {u"%1", u"%2"})
      EXPECT_EQ(english.find(placeholder) == std::u16string::npos,
                japanese.find(placeholder) == std::u16string::npos);
  }
}

}  // namespace
