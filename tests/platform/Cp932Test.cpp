#include "platform/Cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GlibcIconv.h"
#include "TestSupport.h"
#include "platform/Utf.h"

namespace {

using platform::Cp932Decode;
using platform::Cp932DecodedLength;
using platform::DecodeCp932;

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string Hex(std::string_view bytes) {
  std::string text;
  // Two digits, a space and the NUL that snprintf adds; the unsigned char in the loop keeps bytes
  // from 0x80 up from being sign-extended.
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    text += buf;
  }
  return text;
}

std::string Hex(std::u16string_view units) {
  std::string text;
  char buf[6];
  for (char16_t u : units) {
    std::snprintf(buf, sizeof buf, "%04X ", unsigned(u));
    text += buf;
  }
  return text;
}

// Windows puts the user-defined rows F0..F9 into the private use area, 188 characters a row.
std::optional<char16_t> WindowsUserDefined(unsigned lead, unsigned trail) {
  if (lead < 0xF0 || lead > 0xF9) return std::nullopt;
  // Trail 0x7F is not used, so trails above it move down by one and a row holds 188 characters.
  // For F9 FC this gives 9 * 188 + 188 - 1 = 1879 = 0x757, hence U+E757, the last one.
  return char16_t(0xE000 + (lead - 0xF0) * 188 + (trail - 0x40) - (trail > 0x7F ? 1 : 0));
}

TEST(Cp932, EveryPairDecodesAsGlibcCp932) {
  testsupport::GlibcIconv glibc("CP932");
  if (!glibc.IsOpen()) GTEST_SKIP() << "glibc's iconv has no CP932 converter here";
  int mismatches = 0;
  int assigned = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{char(lead), char(trail)};
      // Stays the replacement character when neither source knows the pair, so unassigned pairs
      // are checked too.
      std::u16string expected = u"\uFFFD";
      // The formula comes before glibc, so the user-defined rows are judged by Windows' mapping
      // whatever the converter says about them.
      if (const auto windows = WindowsUserDefined(lead, trail)) {
        expected = std::u16string(1, *windows);
      } else if (const auto reference = glibc.ToUtf16(pair)) {
        ASSERT_EQ(reference->size(), 1u) << Hex(pair);
        expected = *reference;
      }
      // Counts what the reference assigns, not what the decoder returns, so a reference with gaps
      // cannot let the test pass unnoticed.
      if (expected != u"\uFFFD") ++assigned;
      const std::u16string actual = DecodeCp932(pair);
      // The counter moves only on a difference: the first 20 are printed, and all of them reach
      // the total checked below.
      if (actual != expected && ++mismatches <= 20)
        ADD_FAILURE() << Hex(pair) << "gives " << Hex(actual) << "instead of " << Hex(expected);
    }
  }
  EXPECT_EQ(mismatches, 0);
  // 7724 characters of Windows' table plus the 1880 user-defined ones: glibc lost none.
  EXPECT_EQ(assigned, 7724 + 1880);
}

TEST(Cp932, EverySingleByteDecodesAsGlibcCp932) {
  testsupport::GlibcIconv glibc("CP932");
  if (!glibc.IsOpen()) GTEST_SKIP() << "glibc's iconv has no CP932 converter here";
  // Starts at 1 because a zero byte ends the text instead of decoding to a character. Lead bytes
  // are left out since they need a second byte.
  for (unsigned b = 0x01; b <= 0xFF; ++b) {
    if (IsLead(b)) continue;
    const std::string byte(1, char(b));
    const std::u16string expected = glibc.ToUtf16(byte).value_or(u"\uFFFD");
    EXPECT_EQ(DecodeCp932(byte), expected) << Hex(byte);
  }
}

// One input with its expected text, given without the terminator. The bytes are a std::string so
// that a case can hold a NUL, which then needs an explicit length.
struct Case {
  const char* name;
  std::string bytes;
  std::u16string text;
};

const std::vector<Case>& TrapsAndBrokenInput() {
  // Some literals are split before a letter because a hex escape takes every hex digit that
  // follows: "\x40a" would be one escape, not 0x40 and then 'a'.
  static const std::vector<Case> cases = {
      // Where CP932 parts from JIS X 0208 and plain Shift_JIS tables.
      {"wave dash is the full-width tilde", "\x81\x60", u"\uFF5E"},
      {"minus is the full-width hyphen-minus", "\x81\x7C", u"\uFF0D"},
      {"dash is the horizontal bar", "\x81\x5C", u"\u2015"},
      {"kunoji half is the full-width backslash", "\x81\x5F", u"\uFF3C"},
      {"IBM extension", "\xFA\x8D", u"\u5393"},
      {"NEC row 13", "\x87\x40", u"\u2460"},
      {"NEC-selected IBM extension", "\xED\x40", u"\u7E8A"},
      {"first user-defined", "\xF0\x40", u"\uE000"},
      {"last user-defined", "\xF9\xFC", u"\uE757"},
      {"ASCII backslash and tilde stay", "\\~", u"\\~"},
      {"half-width katakana", "\xA1\xB1\xDF", u"\uFF61\uFF71\uFF9F"},
      {"trail bytes that look like ASCII, kana and backslash", "\x83\x41\x82\xB1\x83\x5C\x95\x5C",
       u"アこソ表"},
      // Unassigned pairs are one character, so the text stays in step.
      {"unassigned pair before katakana", "\xEB\x81\x83\x41\x83\x8B", u"\uFFFDアル"},
      {"unassigned pair in an empty row",
       "\x85\x40"
       "a",
       u"\uFFFD"
       u"a"},
      {"unassigned pair at the top", "\xFC\xFC", u"\uFFFD"},
      {"unassigned pair whose trail is a lead byte", "\xEF\x81\x40", u"\uFFFD@"},
      // A byte that cannot be a trail byte is left to start the next character.
      {"lead before a line feed", "\x81\n", u"\uFFFD\n"},
      {"lead before CR LF", "\x88\r\n", u"\uFFFD\r\n"},
      {"lead before 0x3F", "\x81?", u"\uFFFD?"},
      {"lead before 0x7F", "\x81\x7F", u"\uFFFD\x7F"},
      {"lead before 0xFD",
       "\x81\xFD"
       "a",
       u"\uFFFD\uFFFD"
       u"a"},
      {"lead before 0xFF then a pair", "\x81\xFF\x82\xA0", u"\uFFFD\uFFFDあ"},
      {"lead at the end", "a\x81", u"a\uFFFD"},
      {"lead before the NUL", std::string("a\x81\0b", 4), u"a\uFFFD"},
      // Bytes that start nothing.
      {"0x80",
       "a\x80"
       "b",
       u"a\uFFFD"
       u"b"},
      {"0xA0",
       "a\xA0"
       "b",
       u"a\uFFFD"
       u"b"},
      {"0xFD 0xFE 0xFF", "\xFD\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
      {"0x80 cannot be a lead byte either", "\x80\x40", u"\uFFFD@"},
  };
  return cases;
}

TEST(Cp932, TrapsAndBrokenInput) {
  for (const Case& c : TrapsAndBrokenInput()) {
    SCOPED_TRACE(c.name);
    // Compared as hex so that a failure shows the code units, which look-alike characters or
    // U+FFFD would hide.
    EXPECT_EQ(Hex(DecodeCp932(c.bytes)), Hex(c.text)) << Hex(c.bytes);
    EXPECT_EQ(Cp932DecodedLength(c.bytes.data(), c.bytes.size()), c.text.size() + 1);
  }
}

TEST(Cp932, StopsAtTheFirstNul) {
  // The length 7 is explicit because the bytes hold two NULs: a pair, 'b', NUL, a second pair and
  // a last NUL. Nothing after the first NUL may be decoded.
  const std::string bytes(
      "\x82\xA0"
      "b\0\x82\xA2\0",
      7);
  // Two characters and the terminator.
  EXPECT_EQ(Cp932DecodedLength(bytes.data(), bytes.size()), 3u);
  std::vector<char16_t> out(8, u'#');
  EXPECT_EQ(Cp932Decode(bytes.data(), bytes.size(), out.data(), out.size()), 3u);
  // Four units are compared, one past the terminator: the '#' still there shows that the decoder
  // stopped writing at the NUL.
  EXPECT_EQ(std::u16string(out.data(), 4), std::u16string(u"あb\0#", 4));
  EXPECT_EQ(DecodeCp932(bytes), u"あb");

  // Text that is empty or begins with a NUL still needs one unit for the terminator, and a null
  // pointer is accepted when the size is 0.
  EXPECT_EQ(Cp932DecodedLength("\0a", 2), 1u);
  EXPECT_EQ(Cp932Decode("\0a", 2, out.data(), 1), 1u);
  EXPECT_EQ(out[0], u'\0');
  EXPECT_EQ(Cp932DecodedLength("", 0), 1u);
  EXPECT_EQ(Cp932DecodedLength(nullptr, 0), 1u);
  EXPECT_EQ(Cp932Decode(nullptr, 0, out.data(), 1), 1u);
}

// Random byte strings rich in lead, trail and broken bytes.
std::vector<std::string> RandomTexts() {
  static const unsigned char kBytes[] = {0x00, 0x0A, 0x0D, 0x3F, 0x40, 0x41, 0x5C, 0x7E,
                                         0x7F, 0x80, 0x81, 0x82, 0x9F, 0xA0, 0xA1, 0xDF,
                                         0xE0, 0xEB, 0xEF, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF};
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(932);
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k) {
    // Lengths run from 0 to 23, so empty texts occur. One byte in four is drawn from all 256
    // values, the others from the table.
    std::string text(random() % 24, '\0');
    for (char& b : text)
      b = char(random() % 4 == 0 ? random() % 256 : kBytes[random() % sizeof kBytes]);
    texts.push_back(text);
  }
  return texts;
}

TEST(Cp932, LengthAndDecodingAgree) {
  for (const std::string& bytes : RandomTexts()) {
    SCOPED_TRACE(Hex(bytes));
    const std::size_t length = Cp932DecodedLength(bytes.data(), bytes.size());
    // A byte gives at most one unit, so this holds the text, its terminator and one '#' that must
    // survive behind them.
    std::vector<char16_t> ample(bytes.size() + 2, u'#');
    ASSERT_EQ(Cp932Decode(bytes.data(), bytes.size(), ample.data(), ample.size()), length);
    EXPECT_EQ(ample[length - 1], u'\0');
    EXPECT_EQ(ample[length], u'#');

    // The buffer has one unit more than the capacity passed on; that unit is the guard and is left
    // out of the comparison with the ample buffer.
    std::vector<char16_t> exact(length + 1, u'#');
    ASSERT_EQ(Cp932Decode(bytes.data(), bytes.size(), exact.data(), length), length);
    EXPECT_TRUE(std::equal(exact.begin(), exact.end() - 1, ample.begin()));
    EXPECT_EQ(exact[length], u'#');

    // With one unit too few the decoder returns 0 instead of a cut text. For an empty text the
    // capacity is then 0.
    std::vector<char16_t> small(length, u'#');
    EXPECT_EQ(Cp932Decode(bytes.data(), bytes.size(), small.data(), length - 1), 0u);
    EXPECT_EQ(small.back(), u'#') << "written beyond the capacity";

    EXPECT_EQ(DecodeCp932(bytes), std::u16string(ample.data(), length - 1));
  }
}

// A character at a time from one- and two-byte decodes: what a long text must decode to, however
// its runs of ASCII and of pairs are taken.
std::u16string CharacterByCharacter(std::string_view bytes, std::size_t* broken) {
  const auto trail = [](unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; };
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0';) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t size =
        IsLead(b) && i + 1 < bytes.size() && trail(static_cast<unsigned char>(bytes[i + 1])) ? 2
                                                                                             : 1;
    std::u16string c = DecodeCp932(bytes.substr(i, size));
    if (c == u"\r" && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) c = u"\n";
    *broken += c == u"\uFFFD";
    text += c;
    i += size;
  }
  return text;
}

// The decoder's output, count of broken characters and untouched room past the text, against
// CharacterByCharacter.
void ExpectDecodesCharacterByCharacter(const std::string& bytes) {
  SCOPED_TRACE(Hex(bytes));
  std::size_t expectedBroken = 0;
  const std::u16string expected = CharacterByCharacter(bytes, &expectedBroken);
  std::vector<char16_t> out(bytes.size() + 2, u'#');
  std::size_t broken = 0;
  ASSERT_EQ(Cp932Decode(bytes.data(), bytes.size(), out.data(), out.size(), &broken, true),
            expected.size() + 1);
  EXPECT_EQ(Hex(std::u16string_view(out.data(), expected.size())), Hex(expected));
  EXPECT_EQ(broken, expectedBroken);
  EXPECT_TRUE(std::all_of(out.begin() + std::ptrdiff_t(expected.size()) + 1, out.end(),
                          [](char16_t u) { return u == u'#'; }))
      << "written past the text";
}

// Runs the checks with the widest steps, where the processor has them, and without.
template <class Checks>
void BothStepWidths(Checks checks) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "widest steps" : "narrower steps");
    platform::SetWideCp932StepsForTesting(wide);
    checks();
  }
  platform::SetWideCp932StepsForTesting(true);
}

TEST(Cp932, LongRunsEndWhereTheirCharactersDo) {
  // Runs one short of, equal to and one past a 16-byte step; pairs, a lead byte that no trail
  // byte follows (0x7F and CR are none), bytes that are never characters, half-width kana, an
  // unassigned pair and CR in and out of CR LF.
  static const std::string_view kPieces[] = {
      "abcdefghijklmno",
      "abcdefghijklmnop",
      "abcdefghijklmnopq",
      "\x82\xA0",
      "\x88\x9F",
      "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB",
      "\x81",
      "\x81\x7F",
      "\x81\r",
      "\x80",
      "\xA0",
      "\xFD",
      "\xB1",
      "\x85\x40",
      "\xF0\x40",
      "\r",
      "\r\n",
      "\n"};
  BothStepWidths([&] {
    std::mt19937 random(16);
    for (int k = 0; k < 400; ++k) {
      std::string bytes;
      for (int pieces = 1 + int(random() % 40); pieces > 0; --pieces)
        bytes += kPieces[random() % std::size(kPieces)];
      if (k % 4 == 0) bytes += '\x82';  // the text ends on a lead byte
      if (k % 8 == 1)
        bytes += std::string("\0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0", 13);
      ExpectDecodesCharacterByCharacter(bytes);
    }
  });
}

TEST(Cp932, PairRunsBrokenAtAnyPlaceOfABlock) {
  // Whole pairs from the ends of both lead ranges and of the trail range, an unassigned one,
  // kana and punctuation, 32 and more at a time, broken at every place of a block of 32 by
  // something that is no pair, one that decodes to U+FFFD or the NUL that ends the text, from
  // an even and an odd start.
  std::string pairs;
  for (int k = 0; k < 2; ++k)
    pairs +=
        "\x81\x40\x9F\xFC\xE0\x40\xFC\x4B\x82\x9F\x83\x7E\x83\x80\x85\x40"
        "\x88\x9F\x8A\xBF\xEA\xA4\x81\x7E\x82\xF1\x93\xFA\x96\x7B\xFA\x40"
        "\x82\xA0\x81\x80\x82\xA4\x82\x9E\x82\xF2\x81\x75";
  using namespace std::string_view_literals;
  static const std::string_view kBreaks[] = {"a",    "\x81\x7F", "\x81\r\n", "\x81",
                                             "\xA0", "\xB1",     "\x85\x40", "\0"sv};
  BothStepWidths([&] {
    for (const std::string_view start : {"", "a"})
      for (const std::string_view cut : kBreaks)
        for (std::size_t at = 0; at <= 2 * 34; at += 2)
          ExpectDecodesCharacterByCharacter(std::string(start) + pairs.substr(0, at) +
                                            std::string(cut) + pairs.substr(at));
  });
}

TEST(Cp932, EveryPairInALongRunDecodesAsOnItsOwn) {
  // Every lead byte with every trail byte, one run from an even and an odd start: whichever
  // way a run decodes a row, it must agree with the pair alone.
  std::string pairs;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      if (IsLead(lead) && trail != 0x7F) {
        pairs += char(lead);
        pairs += char(trail);
      }
  BothStepWidths([&] {
    ExpectDecodesCharacterByCharacter(pairs);
    ExpectDecodesCharacterByCharacter("a" + pairs);
  });
}

TEST(Cp932, BrokenBytesNeverSwallowALineEnd) {
  // CR cannot be a trail byte, so whatever comes before, the line end and its line survive.
  for (std::string bytes : RandomTexts()) {
    // Cut at the first NUL, since decoding would stop there and not reach the appended line.
    // Without a NUL, find returns npos and the whole text stays.
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::u16string text = DecodeCp932(bytes + "\r\n\x83\x41\x83\x8B");
    // The six appended bytes decode to four units: CR, LF and two katakana. Checking the size
    // first keeps substr from throwing on a shorter result.
    ASSERT_GE(text.size(), 4u) << Hex(bytes);
    EXPECT_EQ(text.substr(text.size() - 4), u"\r\nアル") << Hex(bytes);
  }
}

std::optional<std::string> ReadCorpus(const std::string& name) {
  const auto path = testsupport::CorpusFile(name);
  if (!path) return std::nullopt;
  return testsupport::ReadBytes(*path);
}

TEST(Cp932Corpus, DostoevskyMatchesItsUtf8Edition) {
  const auto sjis = ReadCorpus("dostoevsky-tsumi-to-batsu.sjis.txt");
  const auto utf8 = ReadCorpus("dostoevsky-tsumi-to-batsu.utf8.txt");
  if (!sjis || !utf8) FAIL() << "corpus missing";
  const std::u16string expected = platform::Utf8ToUtf16(*utf8);
  const std::u16string actual = DecodeCp932(*sjis);
  ASSERT_EQ(actual.size(), expected.size());
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
  EXPECT_TRUE(diff.first == actual.end())
      << "first difference at unit " << (diff.first - actual.begin()) << ": "
      << Hex(std::u16string(1, *diff.first)) << "instead of "
      << Hex(std::u16string(1, *diff.second));
}

TEST(Cp932Corpus, HozumiUnassignedPairIsOneCharacter) {
  const auto bytes = ReadCorpus("hozumi-hoso-yawa.sjis-invalid.txt");
  if (!bytes) FAIL() << "corpus missing";
  constexpr std::size_t kBad = 121589;
  ASSERT_GT(bytes->size(), kBad + 6);
  ASSERT_EQ(bytes->substr(kBad, 6), "\xEB\x81\x83\x41\x83\x8B");
  const std::u16string text = DecodeCp932(*bytes);
  const std::size_t at = DecodeCp932(bytes->substr(0, kBad)).size();
  EXPECT_EQ(text.substr(at, 5), u"\uFFFDアル者ハ");
  EXPECT_EQ(text.find(u'\uFFFD'), at);
  EXPECT_EQ(text.find(u'\uFFFD', at + 1), std::u16string::npos) << "the pair is the only fault";
}

TEST(Cp932Corpus, AkutagawaHasTheIbmExtensionKanji) {
  const auto bytes = ReadCorpus("akutagawa-wagaya-no-kogan.sjis.txt");
  if (!bytes) FAIL() << "corpus missing";
  ASSERT_NE(bytes->find("\xFA\x8D"), std::string::npos);
  const std::u16string text = DecodeCp932(*bytes);
  EXPECT_NE(text.find(u"仙厓作《せんがいさく》"), std::u16string::npos);
  EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos);
}

TEST(Cp932Corpus, ValidBooksDecodeAsGlibcCp932) {
  testsupport::GlibcIconv glibc("CP932");
  if (!glibc.IsOpen()) GTEST_SKIP() << "glibc's iconv has no CP932 converter here";
  const char* const kBooks[] = {
      "akutagawa-wagaya-no-kogan.sjis.txt", "miyazawa-dokumomi-no-sukina-shochosan.sjis.txt",
      "fukuzawa-kairekiben.sjis.txt",       "poe-gunshu-no-hito.sjis.txt",
      "natsume-botchan.sjis.txt",           "izumi-onna-keizu.sjis.txt",
      "dostoevsky-tsumi-to-batsu.sjis.txt", "osatake-ooka-seidan.sjis.txt",
  };
  int found = 0;
  for (const char* book : kBooks) {
    const auto bytes = ReadCorpus(book);
    if (!bytes) continue;
    ++found;
    SCOPED_TRACE(book);
    const auto expected = glibc.ToUtf16(*bytes);
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(DecodeCp932(*bytes) == *expected);
  }
  if (found == 0) FAIL() << "corpus missing";
}

}  // namespace
