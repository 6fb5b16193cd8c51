#include "platform/TextDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Cp932.h"
#include "platform/Utf.h"

namespace platform {
namespace {

struct Mark {
  TextEncoding encoding;
  std::string_view bytes;
};

// No mark is the beginning of another, so the order of the entries does not matter.
constexpr Mark kMarks[] = {{TextEncoding::kUtf8, "\xEF\xBB\xBF"},
                           {TextEncoding::kUtf16Le, "\xFF\xFE"},
                           {TextEncoding::kUtf16Be, "\xFE\xFF"}};

const Mark* MarkOf(std::string_view bytes) {
  for (const Mark& mark : kMarks)
    if (bytes.starts_with(mark.bytes)) return &mark;
  return nullptr;
}

std::size_t WalkCp932(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                      UtfMeasure* measure) {
  std::size_t invalid = 0;
  const std::size_t written = Cp932Decode(bytes, size, out, capacity, &invalid, true);
  *measure = {written, invalid, 0};
  return written;
}

// UTF-16 without a mark shows in its first units: ASCII and line ends have a zero high byte, and
// Japanese has high bytes from a few blocks. Shift_JIS and UTF-8 text holds no zero byte at all.
constexpr std::size_t kUtf16SampleBytes = 4096;

constexpr bool IsAsciiUnit(unsigned high, unsigned low) {
  return high == 0 && ((low >= 0x20 && low < 0x7F) || low == '\t' || low == '\n' || low == '\r');
}

// General punctuation (―…※), geometric shapes (■○), kana and CJK symbols, CJK ideographs,
// surrogates (for the kanji past the basic plane), full-width forms.
constexpr bool IsJapaneseHigh(unsigned high) {
  return high == 0x20 || high == 0x25 || (high >= 0x30 && high <= 0x33) ||
         (high >= 0x4E && high <= 0x9F) || (high >= 0xD8 && high <= 0xDF) || high == 0xFF;
}

struct Utf16Sample {
  std::size_t units = 0;  // before the first NUL unit
  std::size_t ascii = 0;
  std::size_t japanese = 0;
  // Two ASCII units at least, for the zero bytes (a stray NUL in other text makes one), and nine
  // units in ten of a kind Japanese text is made of.
  bool LooksLikeText() const { return ascii >= 2 && (ascii + japanese) * 10 >= units * 9; }
};

Utf16Sample SampleUtf16(const char* bytes, std::size_t size, bool bigEndian) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
  Utf16Sample sample;
  for (std::size_t i = 0; i + 1 < std::min(size, kUtf16SampleBytes); i += 2) {
    const unsigned high = p[bigEndian ? i : i + 1];
    const unsigned low = p[bigEndian ? i + 1 : i];
    if (high == 0 && low == 0) break;  // the text ends at a NUL
    ++sample.units;
    if (IsAsciiUnit(high, low))
      ++sample.ascii;
    else if (IsJapaneseHigh(high))
      ++sample.japanese;
  }
  return sample;
}

// UTF-16LE or UTF-16BE when the first bytes read as text in that order, the order reading more
// of them as text first; kAuto otherwise.
TextEncoding Utf16WithoutMark(const char* bytes, std::size_t size) {
  const Utf16Sample le = SampleUtf16(bytes, size, false);
  const Utf16Sample be = SampleUtf16(bytes, size, true);
  const auto text = [](const Utf16Sample& s) { return s.ascii + s.japanese; };
  if (le.LooksLikeText() && (!be.LooksLikeText() || text(le) >= text(be)))
    return TextEncoding::kUtf16Le;
  if (be.LooksLikeText()) return TextEncoding::kUtf16Be;
  return TextEncoding::kAuto;
}

}  // namespace

std::u16string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return u"UTF-8";
    case TextEncoding::kUtf16Le: return u"UTF-16LE";
    case TextEncoding::kUtf16Be: return u"UTF-16BE";
    default: return u"Shift_JIS";
  }
}

// A forced encoding wins over the mark, and only a mark of the encoding in use is skipped. EF BB
// BF 41 under kAuto leaves one byte to decode as UTF-8; forced to kCp932, all four bytes stay
// text.
TextDecoder::TextDecoder(const char* bytes, std::size_t size, TextEncoding forced)
    : m_pBytes(bytes), m_nSize(size), m_encoding(forced) {
  const Mark* mark = MarkOf(std::string_view(bytes ? bytes : "", bytes ? size : 0));
  if (m_encoding == TextEncoding::kAuto && mark) m_encoding = mark->encoding;
  if (mark && mark->encoding == m_encoding) {
    m_pBytes += mark->bytes.size();
    m_nSize -= mark->bytes.size();
  }
}

TextEncoding TextDecoder::Detect() const {
  const TextEncoding utf16 = Utf16WithoutMark(m_pBytes, m_nSize);
  if (utf16 != TextEncoding::kAuto) return utf16;
  return IsUtf8Text(MeasureUtf8(m_pBytes, m_nSize, true)) ? TextEncoding::kUtf8
                                                          : TextEncoding::kCp932;
}

TextEncoding TextDecoder::Encoding() const {
  if (m_encoding == TextEncoding::kAuto) m_encoding = Detect();
  return m_encoding;
}

// Reads m_encoding directly, so asking for the room costs no detection walk. An unsettled kAuto
// can only become UTF-8 or code page 932, which share the larger bound. Five bytes need 6 units
// there, but as UTF-16 (5 + 1) / 2 + 1 = 4: two whole units, one for the odd byte and the NUL.
std::size_t TextDecoder::Capacity() const {
  const bool utf16 = m_encoding == TextEncoding::kUtf16Le || m_encoding == TextEncoding::kUtf16Be;
  // A byte gives a unit at most (a 4-byte UTF-8 sequence two); two bytes of UTF-16 one, and an
  // odd last byte one more.
  return utf16 ? (m_nSize + 1) / 2 + 1 : m_nSize + 1;
}

std::size_t TextDecoder::DecodedLength() const {
  switch (Encoding()) {
    case TextEncoding::kUtf8: return MeasureUtf8(m_pBytes, m_nSize).length;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return MeasureUtf16(m_pBytes, m_nSize, m_encoding == TextEncoding::kUtf16Be).length;
    default: return Cp932DecodedLength(m_pBytes, m_nSize);
  }
}

std::size_t TextDecoder::Decode(char16_t* out, std::size_t capacity) {
  if (capacity == 0) return 0;  // nothing walked, nothing learnt of the encoding
  if (m_encoding == TextEncoding::kAuto) m_encoding = Utf16WithoutMark(m_pBytes, m_nSize);
  UtfMeasure measure;
  std::size_t written = 0;
  switch (m_encoding) {
    case TextEncoding::kAuto:
      // The text is decoded as UTF-8 until it can no longer pass for it; a Shift_JIS book does
      // within its first few thousand bytes. Text without a multi-byte sequence or a broken one
      // is ASCII, and reads the same either way.
      written = DecodeUtf8(m_pBytes, m_nSize, out, capacity, &measure, true);
      m_encoding = IsUtf8Text(measure) ? TextEncoding::kUtf8 : TextEncoding::kCp932;
      if (m_encoding == TextEncoding::kCp932 && measure.invalid != 0)
        written = WalkCp932(m_pBytes, m_nSize, out, capacity, &measure);
      break;
    case TextEncoding::kUtf8:
      written = DecodeUtf8(m_pBytes, m_nSize, out, capacity, &measure);
      break;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      written = DecodeUtf16(m_pBytes, m_nSize, m_encoding == TextEncoding::kUtf16Be, out, capacity,
                            &measure);
      break;
    default: written = WalkCp932(m_pBytes, m_nSize, out, capacity, &measure);
  }
  m_nInvalid = measure.invalid;
  return written;
}

TextEncoding TextDecoder::EncodingOfWhole(const char* bytes, std::size_t size,
                                          std::size_t wholeSize, TextEncoding forced) {
  if (size >= wholeSize) return TextDecoder(bytes, wholeSize, forced).Encoding();
  TextDecoder part(bytes, size, forced);
  if (part.m_encoding != TextEncoding::kAuto) return part.m_encoding;
  // The UTF-16 sample is the same once the part holds it.
  if (size < kUtf16SampleBytes) return TextEncoding::kAuto;
  const TextEncoding utf16 = Utf16WithoutMark(bytes, size);
  if (utf16 != TextEncoding::kAuto) return utf16;
  // The rest can add at most one valid multi-byte sequence per two bytes, and one broken
  // sequence per byte.
  const UtfMeasure measure = MeasureUtf8(bytes, size);
  const std::size_t rest = wholeSize - size;
  if (measure.invalid * kUtf8ValidPerBroken >= measure.multibyte + rest / 2)
    return TextEncoding::kCp932;
  if ((measure.invalid + rest) * kUtf8ValidPerBroken < measure.multibyte)
    return TextEncoding::kUtf8;
  return TextEncoding::kAuto;
}

std::u16string DecodeText(std::string_view bytes, TextEncoding forced) {
  TextDecoder decoder(bytes.data(), bytes.size(), forced);
  std::u16string text(decoder.Capacity(), u'\0');
  const std::size_t written = decoder.Decode(text.data(), text.size());
  // Drops the NUL that Decode counts. The subtraction cannot wrap, since Capacity is at least 1
  // and always enough: empty input writes 1 unit and gives an empty string.
  text.resize(written - 1);
  return text;
}

}  // namespace platform
