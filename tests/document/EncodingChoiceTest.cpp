/*
 * Checks the encoding a reader has chosen for a book: how the choice is stored, what a stored
 * value reads as, and which encoding it forces on the book's bytes. Choices live as strings in a
 * key of their own, one value per book, and automatic detection is stored as no value at all.
 * ForcedEncoding then turns a choice into the decoder's encoding and looks at the bytes only for
 * UTF-16.
 */
#include "document/EncodingChoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "platform/Registry.h"

namespace {

using platform::TextEncoding;

using EncodingChoiceTest = testsupport::StoreFixture;

TEST_F(EncodingChoiceTest, EachChoiceReadsBackAndAutoLeavesNoValue) {
  const std::u16string book = u"/books/本.txt";
  EXPECT_EQ(ReadEncodingChoice(book), EncodingChoice::kAuto);  // no key at all
  // The automatic choice comes last on purpose: it has to remove the value the UTF-16 pass left,
  // which the empty list of names below confirms.
  for (EncodingChoice choice : {EncodingChoice::kShiftJis, EncodingChoice::kUtf8,
                                EncodingChoice::kUtf16, EncodingChoice::kAuto}) {
    SCOPED_TRACE(static_cast<int>(choice));
    ASSERT_TRUE(StoreEncodingChoice(book, choice));
    EXPECT_EQ(ReadEncodingChoice(book), choice);
    EXPECT_EQ(ReadEncodingChoice(u"/books/other.txt"), EncodingChoice::kAuto);
  }
  const auto key = platform::RegKey::OpenForRead(kEncodingKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ValueNames(), std::vector<std::u16string>{});
  EXPECT_FALSE(StoreEncodingChoice(u"", EncodingChoice::kUtf8));  // no book, no choice
}

TEST_F(EncodingChoiceTest, TheRecordAndTheApplicationKeyAreLeftAlone) {
  const std::u16string book = u"/books/a.txt";
  DocSettings settings;
  settings.m_nFontSize = 20;
  StoreDocSettings(book, settings, book);
  // Taken before the choice is stored, so that a value added to the application key would show as
  // a difference.
  const auto before = platform::RegKey::OpenForRead(settings::kAppKey)->ValueNames();
  ASSERT_TRUE(StoreEncodingChoice(book, EncodingChoice::kUtf8));
  EXPECT_EQ(platform::RegKey::OpenForRead(settings::kAppKey)->ValueNames(), before);
  std::uint32_t size = 0;
  // Passing no buffer asks for the size alone, which is enough to see that the record is still
  // whole.
  ASSERT_TRUE(platform::RegKey::OpenForRead(settings::kAppKey)->QueryValue(book, nullptr, &size));
  EXPECT_EQ(size, kDocSettingsRecordSize);
  EXPECT_EQ(ReadDocSettings(book)->m_nFontSize, 20);
}

TEST_F(EncodingChoiceTest, AnythingButAStoredNameOfOursIsAuto) {
  const auto text = [](std::u16string_view s) { return platform::EncodeRegString(s); };
  // The match is exact: another case or a trailing space reads as automatic, and so does a right
  // name under the wrong type. The terminating NUL may be missing. Where a NUL comes early,
  // reading stops there, so the nine units of "UTF-16", NUL and "LE" read as UTF-16; the length is
  // given because the literal would otherwise end at its NUL.
  const struct {
    const char* what;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    EncodingChoice read;
  } cases[] = {
      {"UTF-8", platform::REG_SZ, text(u"UTF-8"), EncodingChoice::kUtf8},
      {"without its NUL",
       platform::REG_SZ,
       {'U', 0, 'T', 0, 'F', 0, '-', 0, '8', 0},
       EncodingChoice::kUtf8},
      {"another case", platform::REG_SZ, text(u"utf-8"), EncodingChoice::kAuto},
      {"a space after", platform::REG_SZ, text(u"UTF-8 "), EncodingChoice::kAuto},
      {"the combo's 自動", platform::REG_SZ, text(u"自動"), EncodingChoice::kAuto},
      {"empty", platform::REG_SZ, text(u""), EncodingChoice::kAuto},
      {"no bytes", platform::REG_SZ, {}, EncodingChoice::kAuto},
      {"an odd byte", platform::REG_SZ, {'U'}, EncodingChoice::kAuto},
      {"binary", platform::REG_BINARY, text(u"UTF-16"), EncodingChoice::kAuto},
      {"a number", platform::REG_DWORD, {2, 0, 0, 0}, EncodingChoice::kAuto},
      {"too long", platform::REG_SZ, text(std::u16string(200, u'U')), EncodingChoice::kAuto},
      {"a name and more", platform::REG_SZ, text(std::u16string_view(u"UTF-16\0LE", 9)),
       EncodingChoice::kUtf16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRaw(kEncodingKey, u"/b.txt", c.type, c.data);
    EXPECT_EQ(ReadEncodingChoice(u"/b.txt"), c.read);
  }
}

TEST(ForcedEncoding, TheChoiceAndForUtf16ItsMark) {
  // Only UTF-16 depends on the bytes: FE FF gives big-endian, and all else gives little-endian,
  // even a lone FE or no bytes. The other choices ignore a mark, so Shift_JIS stays forced on a
  // file that starts with the UTF-8 one. A number outside the enumeration forces nothing. Lengths
  // are given where a literal holds a zero byte.
  const struct {
    EncodingChoice choice;
    std::string bytes;
    TextEncoding forced;
  } cases[] = {
      {EncodingChoice::kAuto,
       "\xFF\xFE"
       "a\0",
       TextEncoding::kAuto},
      {EncodingChoice::kShiftJis,
       "\xEF\xBB\xBF"
       "a",
       TextEncoding::kCp932},
      {EncodingChoice::kUtf8, "a", TextEncoding::kUtf8},
      {EncodingChoice::kUtf16, std::string("\xFE\xFF\0a", 4), TextEncoding::kUtf16Be},
      {EncodingChoice::kUtf16,
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       TextEncoding::kUtf16Le},
      {EncodingChoice::kUtf16, std::string("\0a", 2), TextEncoding::kUtf16Le},
      {EncodingChoice::kUtf16, "\xFE", TextEncoding::kUtf16Le},
      {EncodingChoice::kUtf16, "", TextEncoding::kUtf16Le},
      {EncodingChoice(7), "a", TextEncoding::kAuto},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    EXPECT_EQ(ForcedEncoding(c.choice, c.bytes.data(), c.bytes.size()), c.forced);
  }
}

}  // namespace
