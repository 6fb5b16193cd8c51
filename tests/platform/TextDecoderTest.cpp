#include "platform/TextDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Cp932.h"

namespace {

using platform::TextDecoder;
using platform::TextEncoding;

// Comparing hex text instead of the strings makes a failure readable unit by unit. A character
// outside the BMP appears as its two surrogates, so U+2B947 prints as "D86E DD47 ".
std::string Hex(std::u16string_view units) {
  std::string text;
  // Four digits, a space and the terminator fill this exactly; a char16_t never needs more than
  // four hex digits.
  char buf[6];
  for (char16_t u : units) {
    std::snprintf(buf, sizeof buf, "%04X ", unsigned(u));
    text += buf;
  }
  return text;
}

struct Case {
  const char* name;
  std::string bytes;
  // The encoding the decoder must report, which for input without a mark is the one it chose
  // itself.
  TextEncoding encoding;
  // The expected text without the closing NUL, which the decoder writes and counts in its lengths;
  // hence the + 1 wherever this size is compared.
  std::u16string text;
  // One for each U+FFFD put in place of broken input. A U+FFFD that the file itself spells out
  // correctly adds nothing.
  std::size_t invalid;
};

// Keeps NUL bytes inside a literal, where a std::string made from the pointer alone would stop at
// the first one. The size must be counted by hand. Some literals are split in two because a hex
// escape goes on as long as hex digits follow, so an "a" right after "\xBF" would be taken into
// it.
std::string B(const char* bytes, std::size_t size) { return std::string(bytes, size); }

std::string Times(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}
std::u16string Times(std::u16string_view piece, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// "日" in UTF-8, so many times; in code page 932 each is "譌･".
std::string Nichi(int n) { return Times("\xE6\x97\xA5", n); }

// Each file as it reaches the decoder: which encoding it is read in and the text it gives.
const std::vector<Case>& Cases() {
  using E = TextEncoding;
  static const std::vector<Case> cases = {
      // Byte-order marks
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "a\xE6\x97\xA5",
       E::kUtf8, u"a日", 0},
      {"UTF-8 mark before ASCII",
       "\xEF\xBB\xBF"
       "abc",
       E::kUtf8, u"abc", 0},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", E::kUtf8, u"", 0},
      {"UTF-16LE mark",
       B("\xFF\xFE"
         "a\0\xE5\x65",
         6),
       E::kUtf16Le, u"a日", 0},
      {"UTF-16BE mark", B("\xFE\xFF\0a\x65\xE5", 6), E::kUtf16Be, u"a日", 0},
      {"UTF-16LE mark alone", "\xFF\xFE", E::kUtf16Le, u"", 0},
      {"UTF-16LE pair", "\xFF\xFE\x6E\xD8\x47\xDD", E::kUtf16Le, u"\U0002B947", 0},
      {"UTF-16BE pair", "\xFE\xFF\xD8\x6E\xDD\x47", E::kUtf16Be, u"\U0002B947", 0},
      // Without a mark
      {"UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC\r\n", E::kUtf8, u"日本\r\n", 0},
      {"UTF-8 outside the BMP", "a\xF0\xAB\xA5\x87z", E::kUtf8, u"a\U0002B947z", 0},
      {"ASCII is code page 932", "abc\n", E::kCp932, u"abc\n", 0},
      {"Shift_JIS", "\x93\xfa\x96\x7b", E::kCp932, u"日本", 0},
      {"UTF-8 with one bad byte is code page 932", "\xE6\x97\xA5\x80", E::kCp932, u"譌･\uFFFD", 1},
      // UTF-8 with a few broken sequences: fewer than one for each thousand good multi-byte ones
      {"a stray byte among 1001 good sequences", Nichi(600) + "\x80" + Nichi(401), E::kUtf8,
       Times(u"日", 600) + u"\uFFFD" + Times(u"日", 401), 1},
      {"a stray byte among 1000 is one too many", Nichi(1000) + "\x80", E::kCp932,
       Times(u"譌･", 1000) + u"\uFFFD", 1},
      {"two broken among 2001", "\xED\xA0\x80" + Nichi(2001) + "\xC0\xAF", E::kUtf8,
       u"\uFFFD" + Times(u"日", 2001) + u"\uFFFD", 2},
      {"a CESU-8 pair among many", Nichi(2001) + "\xED\xA0\xBD\xED\xB8\x80z", E::kUtf8,
       Times(u"日", 2001) + u"\uFFFD\uFFFDz", 2},
      {"a cut sequence at the end", Nichi(1001) + "\xF0\x9F\x98", E::kUtf8,
       Times(u"日", 1001) + u"\uFFFD", 1},
      {"ASCII does not count as good sequences", Times("a", 5000) + "\xE6\x97\xA5\x80", E::kCp932,
       Times(u"a", 5000) + u"譌･\uFFFD", 1},
      // Shift_JIS whose half-width katakana and kanji pairs are UTF-8 here and there
      {"Shift_JIS with pairs that are UTF-8 by accident",
       Times("\xC3\xBD\x93\xfa\xE8\xA1\xA8", 400), E::kCp932,
       Times(platform::DecodeCp932("\xC3\xBD\x93\xfa\xE8\xA1\xA8"), 400), 0},
      {"broken Shift_JIS", "\x93\xfa\xeb\x81\x83\x41", E::kCp932, u"日\uFFFDア", 1},
      // UTF-16 without a mark: ASCII's zero bytes in one order, Japanese high bytes
      {"UTF-16LE without a mark",
       B("\xE5\x65\x2C\x67 \0a\0\x42\x30\r\0\n\0", 14), E::kUtf16Le, u"日本 aあ\r\n", 0},
      {"UTF-16BE without a mark",
       B("\x65\xE5\x67\x2C\0 \0a\x30\x42\0\r\0\n", 14), E::kUtf16Be, u"日本 aあ\r\n", 0},
      {"ASCII in UTF-16LE", B("a\0b\0c\0\n\0", 8), E::kUtf16Le, u"abc\n", 0},
      {"ASCII in UTF-16BE", B("\0a\0b\0c\0\n", 8), E::kUtf16Be, u"abc\n", 0},
      {"UTF-16LE pair and a lone surrogate without a mark",
       B("\x6E\xD8\x47\xDD\x00\xD8\r\0\n\0", 10), E::kUtf16Le, u"\U0002B947\uFFFD\r\n", 1},
      {"a line end is enough in a Japanese page",
       Times("\x42\x30", 300) + B("\r\0\n\0", 4) + Times("\xE5\x65\x01\xFF", 30), E::kUtf16Le,
       Times(u"あ", 300) + u"\r\n" + Times(u"日！", 30), 0},
      {"one unit in ten of another kind", Times(B("a\0", 2), 9) + B("\xE9\0", 2), E::kUtf16Le,
       Times(u"a", 9) + u"é", 0},
      {"a tenth of other units is too many",
       Times(B("a\0", 2), 9) + Times("\x01\x01", 2), E::kCp932, u"a", 0},
      {"Japanese UTF-16 with no zero byte reads as Shift_JIS", "\x42\x30\x44\x30", E::kCp932,
       u"B0D0", 0},
      {"a NUL in Shift_JIS is no UTF-16", B("\x93\xfa\0\x96\x7b", 5), E::kCp932, u"日", 0},
      // Code page 932 that is also valid UTF-8: the rule reads it as UTF-8.
      {"half-width katakana that is UTF-8 by accident", "\xC3\xBD", E::kUtf8, u"ý", 0},
      {"kanji and katakana that are UTF-8 by accident", "\xE8\xA1\xA8", E::kUtf8, u"表", 0},
      {"one byte too many for the accident", "\xC3\xB7\xBD", E::kCp932, u"ﾃｷｽ", 0},
      // Line ends: only a lone CR changes, in every encoding
      {"LF", "a\nb\n", E::kCp932, u"a\nb\n", 0},
      {"CR LF", "a\r\nb\r\n", E::kCp932, u"a\r\nb\r\n", 0},
      {"CR", "a\rb\r", E::kCp932, u"a\nb\n", 0},
      {"CR CR LF", "\r\r\n", E::kCp932, u"\n\r\n", 0},
      {"mixed", "a\rb\r\nc\nd\n\re", E::kCp932, u"a\nb\r\nc\nd\n\ne", 0},
      {"CR after a broken lead byte", "\x88\rx", E::kCp932, u"\uFFFD\nx", 1},
      {"CR in UTF-8", "\xE6\x97\xA5\r\xE6\x97\xA5\r\n", E::kUtf8, u"日\n日\r\n", 0},
      {"CR in UTF-16LE",
       B("\xFF\xFE"
         "a\0\r\0b\0\r\0\n\0\r\0",
         14),
       E::kUtf16Le, u"a\nb\r\n\n", 0},
      {"CR in UTF-16BE", B("\xFE\xFF\0\r\0\n\0\r", 8), E::kUtf16Be, u"\r\n\n", 0},
      {"CR before a NUL", B("a\r\0\n", 4), E::kCp932, u"a\n", 0},
      // Broken UTF-16
      {"lone high surrogate",
       B("\xFF\xFE\x00\xD8"
         "a\0",
         6),
       E::kUtf16Le, u"\uFFFDa", 1},
      {"lone low surrogate",
       B("\xFF\xFE\x00\xDC"
         "a\0",
         6),
       E::kUtf16Le, u"\uFFFDa", 1},
      {"high surrogate at the end", "\xFF\xFE\x3D\xD8", E::kUtf16Le, u"\uFFFD", 1},
      {"two high surrogates and a low one", B("\xFE\xFF\xD8\x00\xD8\x6E\xDD\x47", 8), E::kUtf16Be,
       u"\uFFFD\U0002B947", 1},
      {"odd length",
       B("\xFF\xFE"
         "a\0b",
         5),
       E::kUtf16Le, u"a\uFFFD", 1},
      {"mark and one byte",
       "\xFE\xFF"
       "a",
       E::kUtf16Be, u"\uFFFD", 1},
      {"one byte: half a mark", "\xFF", E::kCp932, u"\uFFFD", 1},
      {"one byte: the other half", "\xFE", E::kCp932, u"\uFFFD", 1},
      // Broken UTF-8 (read as UTF-8 because of its mark): the broken start of a sequence is one
      // U+FFFD and never takes the good character after it.
      {"UTF-8 stray continuation",
       "\xEF\xBB\xBF"
       "a\x80z",
       E::kUtf8, u"a\uFFFDz", 1},
      {"UTF-8 cut sequence", "\xEF\xBB\xBF\xE6\x97z\xE6", E::kUtf8, u"\uFFFDz\uFFFD", 2},
      {"UTF-8 stray continuations, each alone", "\xEF\xBB\xBF\x80\xBFz", E::kUtf8,
       u"\uFFFD\uFFFDz", 2},
      {"UTF-8 overlong", "\xEF\xBB\xBF\xC0\xAFz", E::kUtf8, u"\uFFFDz", 1},
      {"UTF-8 overlong in three bytes", "\xEF\xBB\xBF\xE0\x80\xAF", E::kUtf8, u"\uFFFD", 1},
      {"UTF-8 overlong in four bytes", "\xEF\xBB\xBF\xF0\x8F\xBF\xBF", E::kUtf8, u"\uFFFD", 1},
      {"UTF-8 surrogate", "\xEF\xBB\xBF\xED\xA0\x80", E::kUtf8, u"\uFFFD", 1},
      {"UTF-8 past U+10FFFF", "\xEF\xBB\xBF\xF4\x90\x80\x80\xF7\xBF\xBF\xBF", E::kUtf8,
       u"\uFFFD\uFFFD", 2},
      {"UTF-8 bytes that never occur", "\xEF\xBB\xBF\xF8\x88\xFF", E::kUtf8,
       u"\uFFFD\uFFFD\uFFFD", 3},
      {"UTF-8 cut before a lead and a NUL", B("\xEF\xBB\xBF\xF0\x9F\xE6\x97\xA5\xE6\0", 10),
       E::kUtf8, u"\uFFFD日\uFFFD", 2},
      {"UTF-8 U+FFFD itself is no error", "\xEF\xBF\xBD", E::kUtf8, u"\uFFFD", 0},
      // NUL ends the text: a NUL byte, or in UTF-16 a NUL unit
      {"NUL in code page 932", B("ab\0cd", 5), E::kCp932, u"ab", 0},
      {"NUL in UTF-8", B("\xE6\x97\xA5\0\x80", 5), E::kUtf8, u"日", 0},
      {"NUL byte inside UTF-16",
       B("\xFF\xFE"
         "a\0\0\x30",
         6),
       E::kUtf16Le, u"a\u3000", 0},
      {"NUL unit in UTF-16",
       B("\xFF\xFE"
         "a\0\0\0b\0x",
         9),
       E::kUtf16Le, u"a", 0},
      {"empty", "", E::kCp932, u"", 0},
  };
  return cases;
}

TEST(TextDecoder, FilesDecodeInTheirEncoding) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TextDecoder decoder(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(decoder.Encoding(), c.encoding);
    // The length includes the closing NUL, so even an empty file measures 1. This is an ASSERT
    // because the reads from the buffer below rely on it.
    ASSERT_EQ(decoder.DecodedLength(), c.text.size() + 1);
    // The three extra units hold '#' as a guard, so that a write past the announced length can be
    // seen.
    std::vector<char16_t> out(decoder.DecodedLength() + 3, u'#');
    // Too little room writes nothing that counts; the exact room is enough.
    EXPECT_EQ(decoder.Decode(out.data(), decoder.DecodedLength() - 1), 0u);
    // The same decoder is used again after the refused call, so a failed Decode must not spoil the
    // next one. The return value counts the closing NUL too.
    ASSERT_EQ(decoder.Decode(out.data(), decoder.DecodedLength()), decoder.DecodedLength());
    const std::u16string text(out.data(), c.text.size());
    EXPECT_EQ(Hex(text), Hex(c.text));
    EXPECT_EQ(out[c.text.size()], u'\0');
    // The first guard unit is still there, so Decode stopped right after its NUL.
    EXPECT_EQ(out[c.text.size() + 1], u'#');
    EXPECT_EQ(decoder.InvalidCount(), c.invalid);
  }
}

TEST(TextDecoder, AForcedEncodingSkipsTheChoiceAndOnlyItsOwnMark) {
  using E = TextEncoding;
  struct Forced {
    const char* name;
    std::string bytes;
    TextEncoding forced;
    std::u16string text;
    std::size_t invalid;
  };
  const Forced cases[] = {
      {"Shift_JIS read as UTF-8",
       "\x93\xfa"
       "a",
       E::kUtf8, u"\uFFFD\uFFFDa", 2},
      {"UTF-8 read as Shift_JIS", "\xE6\x97\xA5", E::kCp932, u"譌･", 0},
      {"its own mark is skipped",
       B("\xFF\xFE"
         "a\0",
         4),
       E::kUtf16Le, u"a", 0},
      {"another mark is text",
       B("\xFF\xFE"
         "a\0",
         4),
       E::kUtf16Be, u"\uFFFE\u6100", 0},
      {"UTF-16 without a mark", B("a\0b\0", 4), E::kUtf16Le, u"ab", 0},
      {"UTF-16 that detection would find, read as Shift_JIS", B("a\0b\0\r\0\n\0", 8), E::kCp932,
       u"a", 0},
      {"UTF-16LE that detection would find, read as UTF-16BE", B("a\0b\0\r\0\n\0", 8),
       E::kUtf16Be, u"\u6100\u6200\u0D00\u0A00", 0},
      {"UTF-8 that detection would find, read as Shift_JIS", Nichi(1001) + "\x80", E::kCp932,
       Times(u"譌･", 1001) + u"\uFFFD", 1},
      {"a UTF-8 mark read as Shift_JIS",
       "\xEF\xBB\xBF"
       "a",
       E::kCp932, u"\uFFFD\uFF7Fa", 1},
  };
  for (const Forced& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string text = platform::DecodeText(c.bytes, c.forced);
    EXPECT_EQ(Hex(text), Hex(c.text));
    TextDecoder decoder(c.bytes.data(), c.bytes.size(), c.forced);
    std::vector<char16_t> out(decoder.DecodedLength());
    decoder.Decode(out.data(), out.size());
    EXPECT_EQ(decoder.InvalidCount(), c.invalid);
  }
}

// The measuring step and the decoding step walk alike for any bytes in any encoding.
TEST(TextDecoder, LengthAlwaysMatchesWhatDecodingWrites) {
  // A fixed seed gives the same inputs on each run, so a failing round can be met again.
  std::mt19937 random(14);
  const TextEncoding encodings[] = {TextEncoding::kAuto, TextEncoding::kCp932, TextEncoding::kUtf8,
                                    TextEncoding::kUtf16Le, TextEncoding::kUtf16Be};
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 23, so empty input and sequences cut off by the end both turn up.
    std::string bytes(random() % 24, '\0');
    for (char& b : bytes) {
      // Mostly bytes that matter to some decoder: CR, LF, leads, continuations, surrogates.
      static const unsigned char interesting[] = {'\r', '\n', 'a',  0x81, 0x9F, 0xC3, 0xE6,
                                                  0xF0, 0x80, 0xBF, 0xD8, 0xDC, 0xFF, 0xFE};
      // Two draws in three come from the list. Uniform bytes alone would seldom put a lead next to
      // a continuation or a CR next to an LF.
      b = char(random() % 3 ? interesting[random() % sizeof interesting] : random() % 256);
    }
    for (TextEncoding e : encodings) {
      TextDecoder decoder(bytes.data(), bytes.size(), e);
      // One unit more than needed, so the returned count has to be what was written and not simply
      // the room offered.
      std::vector<char16_t> out(decoder.DecodedLength() + 1);
      ASSERT_EQ(decoder.Decode(out.data(), out.size()), decoder.DecodedLength());
      const std::u16string text(out.data(), decoder.DecodedLength() - 1);
      // The first NUL in the input ends the text, and the closing one was left out above, so none
      // may remain inside.
      EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
      // A CR is only ever left before an LF, and no surrogate is left outside a pair.
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
          EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n');
        }
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
          ASSERT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
          // Steps over the low half of a pair that has just been checked. Any low surrogate the
          // loop then meets at its head stands alone, which the branch below rejects.
          ++i;
        } else {
          EXPECT_FALSE(text[i] >= 0xDC00 && text[i] <= 0xDFFF);
        }
      }
    }
  }
}

// The one pass a load makes: into a block of Capacity() units, the encoding chosen on the way,
// with the same encoding, text and count of broken sequences as the measuring walk gives.
TEST(TextDecoder, OnePassIntoTheCapacityChoosesAndDecodesAsTheMeasureDoes) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TextDecoder decoder(c.bytes.data(), c.bytes.size());
    // Capacity() is asked for in place of DecodedLength(), so no measuring comes before Decode.
    // Encoding() is also read only afterwards, which leaves the choice to the pass itself.
    std::vector<char16_t> out(decoder.Capacity(), u'#');
    ASSERT_EQ(decoder.Decode(out.data(), out.size()), c.text.size() + 1);
    EXPECT_EQ(Hex(std::u16string_view(out.data(), c.text.size())), Hex(c.text));
    EXPECT_EQ(decoder.Encoding(), c.encoding);
    EXPECT_EQ(decoder.InvalidCount(), c.invalid);
  }
  std::mt19937 random(16);
  const TextEncoding encodings[] = {TextEncoding::kAuto, TextEncoding::kCp932, TextEncoding::kUtf8,
                                    TextEncoding::kUtf16Le, TextEncoding::kUtf16Be};
  for (int round = 0; round < 2000; ++round) {
    // Marks and valid sequences now and then, so that each choice is met.
    static const char* const pieces[] = {"\xEF\xBB\xBF",
                                         "\xFF\xFE",
                                         "\xFE\xFF",
                                         "\xE6\x97\xA5",
                                         "\xF0\x9F\x98\x80",
                                         "\x93\xFA",
                                         "\r",
                                         "\n",
                                         "a",
                                         "\x81",
                                         "\xD8",
                                         "\xDC",
                                         "\xC3"};
    std::string bytes;
    // Zero to eleven pieces are joined. Zero gives empty input, and a piece that is only a lead
    // byte may take the start of the next one as its second byte.
    for (int k = int(random() % 12); k > 0; --k) bytes += pieces[random() % std::size(pieces)];
    for (TextEncoding e : encodings) {
      TextDecoder measured(bytes.data(), bytes.size(), e);
      // Read before any decoding, so it is the measuring side's choice that the single pass below
      // has to match.
      const TextEncoding encoding = measured.Encoding();
      std::vector<char16_t> expected(measured.DecodedLength());
      ASSERT_EQ(measured.Decode(expected.data(), expected.size()), expected.size());

      TextDecoder once(bytes.data(), bytes.size(), e);
      std::vector<char16_t> out(once.Capacity());
      ASSERT_EQ(once.Decode(out.data(), out.size()), expected.size());
      // Capacity() may exceed what the text needs, so the unused tail is cut off before the
      // vectors are compared as wholes.
      out.resize(expected.size());
      EXPECT_EQ(out, expected);
      EXPECT_EQ(once.Encoding(), encoding);
      EXPECT_EQ(once.InvalidCount(), measured.InvalidCount());
    }
  }
}

// A long text decoded into a block of Capacity() units, with what may trouble a decoder in its
// middle, then over random lines: the text is the one a block of the measured size gets.
TEST(TextDecoder, ALongTextDecodesIntoItsCapacityAsIntoAMeasuredBlock) {
  // Under kAuto the two UTF-8-only-after cases test a late decision. In one, the first half is
  // plain ASCII and only the bytes after it show UTF-8; in the other, the first half is valid
  // UTF-8 until a cut sequence turns the whole text, including what came before, into code page
  // 932.
  const struct {
    const char* name;
    std::string atCut;  // its first line feed past the middle is the cut
    // Repeated whole until a half has 600 KiB, that is 614400 bytes. The fillers of one, two or
    // three bytes a character all fit that exactly, so atCut starts on a character boundary.
    std::string filler;
  } cases[] = {
      {"a lead byte before the cut", "\x82\n\x82\xA0", "\x93\xFA"},
      {"CR LF at the cut", "\r\n\r\n", "\x93\xFA"},
      {"a lone CR after the cut", "\n\ra", "\x93\xFA"},
      {"a NUL after the cut", "\nabc" + std::string(1, '\0') + "def", "\x93\xFA"},
      {"UTF-8 only after the cut", "\n\xE6\x97\xA5", "ab"},
      {"broken UTF-8 only after the cut", "\n\xE6\x97", "\xE6\x97\xA5"},
      {"UTF-8 both sides", "\n\xF0\x9F\x98\x80", "\xE6\x97\xA5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string half;
    while (half.size() < (600u << 10)) half += c.filler;
    // The same half stands on both sides, which puts atCut close to the middle of somewhat more
    // than 1.2 million bytes. The short last line gives the text an end that differs from the
    // filler.
    const std::string bytes = half + c.atCut + half + "\nend\n";
    for (TextEncoding e : {TextEncoding::kAuto, TextEncoding::kCp932, TextEncoding::kUtf8}) {
      // In this test "once" is the measured reference, with DecodedLength() called first, and
      // "halves" is the decoder that goes straight into Capacity().
      TextDecoder once(bytes.data(), bytes.size(), e);
      std::vector<char16_t> expected(once.DecodedLength());
      ASSERT_EQ(once.Decode(expected.data(), expected.size()), expected.size());

      TextDecoder halves(bytes.data(), bytes.size(), e);
      std::vector<char16_t> out(halves.Capacity());
      ASSERT_EQ(halves.Decode(out.data(), out.size()), expected.size());
      out.resize(expected.size());
      // Compared as a plain bool, so a failure says only that the texts differ and SCOPED_TRACE
      // names the case.
      EXPECT_TRUE(out == expected);
      EXPECT_EQ(halves.Encoding(), once.Encoding());
      EXPECT_EQ(halves.InvalidCount(), once.InvalidCount());
    }
  }
  std::mt19937 random(21);
  // Pairs, line ends and cut sequences are mixed, so a lone 81 or E6 97 may run into whatever
  // comes next. FA occurs in no valid UTF-8, so once the first piece has been drawn kAuto has to
  // settle on code page 932.
  static const char* const pieces[] = {"\x93\xFA", "\r\n",         "\n",       "\r",        "a",
                                       "\x81",     "\xE6\x97\xA5", "\xE6\x97", "\x82\xA0\n"};
  // Sizes of 1126400, 1740800 and 2662400 bytes. The generator is not seeded again between them,
  // so each size gets a text of its own and not a longer copy of the last.
  for (const std::size_t size :
       {std::size_t(1100) << 10, std::size_t(1700) << 10, std::size_t(2600) << 10}) {
    SCOPED_TRACE(size);
    std::string bytes;
    while (bytes.size() < size) bytes += pieces[random() % std::size(pieces)];
    for (TextEncoding e : {TextEncoding::kAuto, TextEncoding::kCp932, TextEncoding::kUtf8}) {
      TextDecoder once(bytes.data(), bytes.size(), e);
      std::vector<char16_t> expected(once.DecodedLength());
      ASSERT_EQ(once.Decode(expected.data(), expected.size()), expected.size());
      TextDecoder parts(bytes.data(), bytes.size(), e);
      std::vector<char16_t> out(parts.Capacity());
      ASSERT_EQ(parts.Decode(out.data(), out.size()), expected.size());
      out.resize(expected.size());
      EXPECT_TRUE(out == expected);
      EXPECT_EQ(parts.InvalidCount(), once.InvalidCount());
    }
  }
}

// UTF-8 text of pieces that each decode on their own: ASCII runs one short of, equal to and one
// past a 16-byte step, ending on a multi-byte sequence, a broken byte, CR LF or a lone CR. Decoded
// whole, into room for it and into one unit less, the text is the pieces' texts end to end.
TEST(TextDecoder, Utf8AsciiRunsEndWhereTheirCharactersDo) {
  static const struct {
    std::string_view bytes;
    std::u16string_view text;
  } kPieces[] = {{"abcdefghijklmno", u"abcdefghijklmno"},
                 {"abcdefghijklmnop", u"abcdefghijklmnop"},
                 {"abcdefghijklmnopq", u"abcdefghijklmnopq"},
                 {"\xE6\x97\xA5", u"日"},
                 {"\xF0\x9F\x98\x80", u"\U0001F600"},
                 {"\xC3\xA9", u"é"},
                 {"\xFF", u"\uFFFD"},
                 {"\xE6\x97z", u"\uFFFDz"},
                 {"\r\n", u"\r\n"},
                 {"\ra", u"\na"},
                 {"\t", u"\t"}};
  std::mt19937 random(8);
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    std::u16string text;
    std::size_t broken = 0;
    for (int k = 1 + int(random() % 30); k > 0; --k) {
      const auto& piece = kPieces[random() % std::size(kPieces)];
      bytes += piece.bytes;
      text += piece.text;
      broken += std::count(piece.text.begin(), piece.text.end(), u'\uFFFD');
    }
    if (round % 4 == 0) bytes += std::string("\0abcdefghijklmnopqrstuvwxyz", 27);
    SCOPED_TRACE(round);
    std::vector<char16_t> out(bytes.size() + 2, u'#');
    TextDecoder whole(bytes.data(), bytes.size(), TextEncoding::kUtf8);
    ASSERT_EQ(whole.Decode(out.data(), out.size()), text.size() + 1);
    EXPECT_EQ(Hex(std::u16string_view(out.data(), text.size())), Hex(text));
    EXPECT_EQ(whole.InvalidCount(), broken);
    EXPECT_EQ(out[text.size() + 1], u'#') << "written past the text";

    std::vector<char16_t> short1(text.size() + 1, u'#');
    TextDecoder cut(bytes.data(), bytes.size(), TextEncoding::kUtf8);
    EXPECT_EQ(cut.Decode(short1.data(), text.size()), 0u);
    EXPECT_EQ(short1.back(), u'#') << "written beyond the capacity";
  }
}

TEST(TextDecoderCorpus, TheUtf8BookIsItsShiftJisTwinAndTheOthersStayShiftJis) {
  const auto utf8 = testsupport::CorpusFile("dostoevsky-tsumi-to-batsu.utf8.txt");
  const auto sjis = testsupport::CorpusFile("dostoevsky-tsumi-to-batsu.sjis.txt");
  if (!utf8 || !sjis) FAIL() << "corpus missing";
  const std::string utf8Bytes = testsupport::ReadBytes(*utf8);
  const std::string sjisBytes = testsupport::ReadBytes(*sjis);
  TextDecoder fromUtf8(utf8Bytes.data(), utf8Bytes.size());
  TextDecoder fromSjis(sjisBytes.data(), sjisBytes.size());
  EXPECT_EQ(fromUtf8.Encoding(), TextEncoding::kUtf8);
  EXPECT_EQ(fromSjis.Encoding(), TextEncoding::kCp932);
  EXPECT_TRUE(platform::DecodeText(utf8Bytes) == platform::DecodeText(sjisBytes));

  // Every Shift_JIS book decodes as it always did, line ends included, but for the lone CRs.
  for (const auto& entry : std::filesystem::directory_iterator(sjis->parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".sjis") == std::string::npos) continue;
    SCOPED_TRACE(name);
    std::string bytes = testsupport::ReadBytes(entry.path());
    TextDecoder decoder(bytes.data(), bytes.size());
    EXPECT_EQ(decoder.Encoding(), TextEncoding::kCp932);
    std::vector<char16_t> out(decoder.Capacity());
    decoder.Decode(out.data(), out.size());
    EXPECT_EQ(decoder.InvalidCount(), name.find("-invalid") != std::string::npos ? 1u : 0u);
    const std::u16string text = platform::DecodeText(bytes);
    if (name.starts_with("miyazawa")) std::replace(bytes.begin(), bytes.end(), '\r', '\n');
    EXPECT_TRUE(text == platform::DecodeCp932(bytes));
  }
}

// A file's opening part, cut at a line end, tells either nothing or the encoding the whole file
// chooses: for every case above and every corpus book, at cuts from a few bytes to nearly all,
// after an ASCII-only opening and repeated to eight times their size. Shift_JIS books
// tell within their first 256 KB however long the file.
TEST(TextDecoderCorpus, AnOpeningPartTellsTheWholeFilesEncodingOrNothing) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : Cases()) files.emplace_back(c.name, c.bytes);
  if (const auto readme = testsupport::CorpusFile("README.md")) {
    for (const auto& entry : std::filesystem::directory_iterator(readme->parent_path())) {
      if (entry.path().extension() != ".txt") continue;
      const std::string bytes = testsupport::ReadBytes(entry.path());
      const std::string name = entry.path().filename().string();
      files.emplace_back(name, bytes);
      files.emplace_back(name + " after an ASCII opening",
                         std::string(300000, 'a').append("\n").append(bytes));
      std::string repeated;
      for (int i = 0; i < 8; ++i) repeated += bytes;
      files.emplace_back(name + " eight times", repeated);
    }
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const TextEncoding whole = TextDecoder(bytes.data(), bytes.size()).Encoding();
    bool told = false;
    for (std::size_t at = 8; at < bytes.size(); at = at * 2) {
      const std::size_t lineEnd = bytes.find('\n', at);
      if (lineEnd == std::string::npos) break;
      const std::size_t cut = lineEnd + 1;
      if (bytes.find('\0') < cut) break;  // a part never holds the text's end
      const TextEncoding part = TextDecoder::EncodingOfWhole(bytes.data(), cut, bytes.size());
      if (part == TextEncoding::kAuto) continue;
      EXPECT_EQ(part, whole) << "cut " << cut;
      told = told || cut <= (std::size_t{256} << 10);
    }
    EXPECT_EQ(TextDecoder::EncodingOfWhole(bytes.data(), bytes.size(), bytes.size()), whole);
    const bool shiftJisBook =
        name.find(".sjis") != std::string::npos && name.find("ASCII") == std::string::npos;
    if (shiftJisBook && bytes.size() > (std::size_t{256} << 10)) {
      EXPECT_TRUE(told);
    }
  }
}

// The UTF-8 book with a few broken sequences put in stays UTF-8, each one U+FFFD and the rest in
// step; in UTF-16 without a mark it is found in either order.
TEST(TextDecoderCorpus, TheUtf8BookIsFoundWithAFewBrokenSequencesAndInUtf16) {
  const auto file = testsupport::CorpusFile("dostoevsky-tsumi-to-batsu.utf8.txt");
  if (!file) GTEST_SKIP() << "the corpus is not here";
  const std::string bytes = testsupport::ReadBytes(*file);
  const std::u16string text = platform::DecodeText(bytes);
  const std::size_t middle = bytes.find("\r\n", bytes.size() / 2);
  const std::size_t early = bytes.find("\r\n", 100);
  ASSERT_NE(middle, std::string::npos);
  // Both cuts are at a line end, so the bytes before each are whole characters.
  const std::size_t middleUnit = platform::DecodeText(bytes.substr(0, middle)).size();
  const std::size_t earlyUnit = platform::DecodeText(bytes.substr(0, early)).size();
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
    std::size_t invalid;
  } cases[] = {
      {"a stray byte in the middle",
       bytes.substr(0, middle) + "\x80" + bytes.substr(middle),
       text.substr(0, middleUnit) + u"\uFFFD" + text.substr(middleUnit), 1},
      {"a CESU-8 pair near the start and an overlong form in the middle",
       bytes.substr(0, early) + "\xED\xA0\xBD\xED\xB8\x80" + bytes.substr(early, middle - early) +
           "\xC0\xAF" + bytes.substr(middle),
       text.substr(0, earlyUnit) + u"\uFFFD\uFFFD" + text.substr(earlyUnit, middleUnit - earlyUnit) +
           u"\uFFFD" + text.substr(middleUnit),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextDecoder decoder(c.bytes.data(), c.bytes.size());
    std::u16string out(decoder.Capacity(), u'\0');
    out.resize(decoder.Decode(out.data(), out.size()) - 1);
    EXPECT_EQ(decoder.Encoding(), TextEncoding::kUtf8);
    EXPECT_EQ(decoder.InvalidCount(), c.invalid);
    EXPECT_TRUE(out == c.text);
  }
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
    std::string utf16;
    for (const char16_t u : text) {
      const char high = char(u >> 8), low = char(u & 0xFF);
      utf16 += bigEndian ? high : low;
      utf16 += bigEndian ? low : high;
    }
    TextDecoder decoder(utf16.data(), utf16.size());
    EXPECT_EQ(decoder.Encoding(), bigEndian ? TextEncoding::kUtf16Be : TextEncoding::kUtf16Le);
    EXPECT_TRUE(platform::DecodeText(utf16) == text);
  }
}

}  // namespace
