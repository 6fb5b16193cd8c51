/*
 * Checks the conversion between path bytes and UTF-16 in both directions. Valid UTF-8 becomes
 * ordinary UTF-16, while each byte outside a valid sequence becomes the single unit 0xDC00 + byte,
 * which turns back into that byte, so file names in other encodings can make the round trip. A
 * table fixes which bytes are escaped, a broad run over short strings takes glibc as the judge of
 * validity, and a last test covers surrogates that no path produces.
 */
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GlibcIconv.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

std::string Hex(std::string_view bytes) {
  std::string text;
  char buf[4];
  // The bytes go through unsigned char because a signed 0xE3 would be widened to a negative int
  // and print as FFFFFFE3, overrunning the room for two digits, a space and the NUL.
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    text += buf;
  }
  return text;
}

// The range is 0xDC00 plus the bytes 0x80 to 0xFF. The low half of a valid pair can fall into it
// as well, U+10080 being D800 DC80, so the answer means something only for bytes that are not
// valid UTF-8.
bool HasEscape(std::u16string_view text) {
  for (char16_t u : text)
    if (u >= 0xDC80 && u <= 0xDCFF) return true;
  return false;
}

struct PathCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

TEST(Utf, PathBytesConvertBothWays) {
  // ED B2 80 must not be read as U+DC80, since that unit would go back as the single byte 80; its
  // three bytes are escaped one by one. In the last case the way back has to recognise the pair
  // D800 DC80 before it looks for escapes.
  const PathCase cases[] = {
      {"empty", "", u""},
      {"ASCII", "/home/a/b.txt", u"/home/a/b.txt"},
      {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE7\xBD\xAA.txt", u"罪.txt"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"Shift_JIS name", "\x82\xA0.txt", u"\xDC82\xDCA0.txt"},
      {"lone continuation", "a\x80", u"a\xDC80"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\xDCF0\xDC8F\xDCBF\xDCBF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"encoded escape is not an escape", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"bytes never in UTF-8", "\xC1\xF5\xFF", u"\xDCC1\xDCF5\xDCFF"},
      {"truncated, then ASCII",
       "\xE3\x81"
       "A",
       u"\xDCE3\xDC81"
       u"A"},
      {"truncated at the end", "a\xF0\x9F\x98", u"a\xDCF0\xDC9F\xDC98"},
      {"valid after a broken lead", "\xE3\xE3\x81\x82", u"\xDCE3\u3042"},
      {"escape next to a supplementary character", "\xFF\xF0\x90\x82\x80\xFF",
       u"\xDCFF\U00010080\xDCFF"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    EXPECT_EQ(Hex(Utf16ToUtf8(c.text)), Hex(c.bytes));
  }
}

TEST(Utf, EveryShortByteStringSurvivesTheRoundTrip) {
  testsupport::GlibcIconv glibc("UTF-8");
  ASSERT_TRUE(glibc.IsOpen());
  std::vector<std::string> strings;
  // All strings of one and two bytes make 65792. Three full bytes would add over 16 million, so
  // longer strings use only the 23 edge values.
  for (unsigned a = 0; a < 256; ++a) {
    strings.push_back(std::string(1, char(a)));
    for (unsigned b = 0; b < 256; ++b) strings.push_back({char(a), char(b)});
  }
  // Longer strings from the bytes at the edges of the UTF-8 ranges.
  const unsigned char kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                  0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                  0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  for (unsigned char a : kEdges)
    for (unsigned char b : kEdges)
      for (unsigned char c : kEdges) {
        strings.push_back({char(a), char(b), char(c)});
        for (unsigned char d : kEdges) strings.push_back({char(a), char(b), char(c), char(d)});
      }
  int failures = 0;
  for (const std::string& bytes : strings) {
    const std::u16string text = Utf8ToUtf16(bytes);
    const auto reference = glibc.ToUtf16(bytes);
    // Valid UTF-8 converts as glibc converts it; anything else carries at least one escape.
    const bool asGlibc = reference ? text == *reference : HasEscape(text);
    const bool ok = asGlibc && Utf16ToUtf8(text) == bytes;
    // Only the first 20 failures are printed, but all are counted.
    if (!ok && ++failures <= 20) ADD_FAILURE() << Hex(bytes);
  }
  EXPECT_EQ(failures, 0);
}

TEST(Utf, SurrogatesThatCannotComeFromAPathBecomeThreeBytes) {
  struct Lone {
    std::u16string text;
    std::string bytes;
  };
  // DC7F lies just below the escape range, so it takes three bytes instead of one. In DE00 D83D
  // the halves stand in the wrong order and form no pair, so each is written alone.
  const Lone cases[] = {
      {u"\xD800", "\xED\xA0\x80"},
      {u"a\xD83D", "a\xED\xA0\xBD"},
      {u"\xDC7F", "\xED\xB1\xBF"},
      {u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
  };
  for (const Lone& c : cases) EXPECT_EQ(Hex(Utf16ToUtf8(c.text)), Hex(c.bytes));
}

}  // namespace
