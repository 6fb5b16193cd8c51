#include "platform/TextDecoder.h"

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
    : m_pBytes(bytes), m_nSize(size) {
  const Mark* mark = MarkOf(std::string_view(bytes ? bytes : "", bytes ? size : 0));
  if (forced == TextEncoding::kAuto) {
    forced = mark ? mark->encoding : TextEncoding::kAuto;
  }
  if (mark && mark->encoding == forced) {
    m_pBytes += mark->bytes.size();
    m_nSize -= mark->bytes.size();
  }

  UtfMeasure measure;
  switch (forced) {
    case TextEncoding::kCp932: break;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      measure = MeasureUtf16(m_pBytes, m_nSize, forced == TextEncoding::kUtf16Be);
      m_encoding = forced;
      break;
    default:
      // The one extra pass of detection doubles as the length of a UTF-8 text.
      measure = MeasureUtf8(m_pBytes, m_nSize, forced == TextEncoding::kAuto);
      if (forced == TextEncoding::kUtf8 || (measure.invalid == 0 && measure.multibyte))
        m_encoding = TextEncoding::kUtf8;
      break;
  }
  if (m_encoding == TextEncoding::kCp932) {
    m_nLength = Cp932DecodedLength(m_pBytes, m_nSize);
  } else {
    m_nLength = measure.length;
    m_nInvalid = measure.invalid;
  }
}

std::size_t TextDecoder::Decode(char16_t* out, std::size_t capacity) {
  switch (m_encoding) {
    case TextEncoding::kUtf8: return DecodeUtf8(m_pBytes, m_nSize, out, capacity);
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return DecodeUtf16(m_pBytes, m_nSize, m_encoding == TextEncoding::kUtf16Be, out, capacity);
    default: return Cp932Decode(m_pBytes, m_nSize, out, capacity, &m_nInvalid, true);
  }
}

std::u16string DecodeText(std::string_view bytes, TextEncoding forced) {
  TextDecoder decoder(bytes.data(), bytes.size(), forced);
  std::u16string text(decoder.DecodedLength() - 1, u'\0');
  // The string's own terminator takes the NUL the decoder writes.
  decoder.Decode(text.data(), text.size() + 1);
  return text;
}

}  // namespace platform
