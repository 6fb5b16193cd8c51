#include "platform/TextDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/Cp932.h"
#include "platform/Utf.h"

namespace platform {
namespace {

struct Mark {
  TextEncoding encoding;
  std::string_view bytes;
};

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

}  // namespace

std::u16string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8: return u"UTF-8";
    case TextEncoding::kUtf16Le: return u"UTF-16LE";
    case TextEncoding::kUtf16Be: return u"UTF-16BE";
    default: return u"Shift_JIS";
  }
}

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
  return IsUtf8Text(MeasureUtf8(m_pBytes, m_nSize, true)) ? TextEncoding::kUtf8
                                                          : TextEncoding::kCp932;
}

TextEncoding TextDecoder::Encoding() const {
  if (m_encoding == TextEncoding::kAuto) m_encoding = Detect();
  return m_encoding;
}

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

std::u16string DecodeText(std::string_view bytes, TextEncoding forced) {
  TextDecoder decoder(bytes.data(), bytes.size(), forced);
  std::u16string text(decoder.Capacity(), u'\0');
  const std::size_t written = decoder.Decode(text.data(), text.size());
  text.resize(written - 1);
  return text;
}

}  // namespace platform
