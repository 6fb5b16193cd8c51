#include "platform/TextDecoder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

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

// A long text is decoded in up to this many parts at once, each of at least kPartBytes.
constexpr std::size_t kMostParts = 4;
constexpr std::size_t kPartBytes = 512 << 10;

// One walk of a decoder: the units written counting the NUL, or 0; `measure` gets what it met.
using Walk = std::function<std::size_t(const char* bytes, std::size_t size, char16_t* out,
                                       std::size_t capacity, UtfMeasure* measure)>;

// A long text is cut after line feeds, which in code page 932 and UTF-8 are characters of their
// own whatever comes before them, so each part decodes as it does in the whole. Part k is written
// from its first byte's index + k, clear of the NUL before it (no byte gives more than one unit),
// and the parts are then moved down to follow one another.
std::size_t DecodeInParts(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                          UtfMeasure* measure, const Walk& walk) {
  const void* nul = size ? std::memchr(bytes, 0, size) : nullptr;
  const std::size_t n = nul ? std::size_t(static_cast<const char*>(nul) - bytes) : size;
  const std::size_t wanted = std::min(kMostParts, n / kPartBytes);
  std::size_t starts[kMostParts + 1] = {0};
  std::size_t parts = 1;
  for (std::size_t k = 1; k < wanted && capacity >= n + 1 + k; ++k) {
    const std::size_t from = std::max(n * k / wanted, starts[parts - 1]);
    const void* lineFeed = std::memchr(bytes + from, '\n', n - from);
    if (!lineFeed) break;
    const std::size_t cut = std::size_t(static_cast<const char*>(lineFeed) - bytes) + 1;
    if (cut >= n) break;
    starts[parts++] = cut;
  }
  if (parts == 1) return walk(bytes, size, out, capacity, measure);
  starts[parts] = n;
  UtfMeasure measures[kMostParts];
  std::size_t written[kMostParts] = {0};
  const auto decodePart = [&](std::size_t k) {
    const std::size_t at = starts[k] + k;
    const std::size_t room = k + 1 < parts ? starts[k + 1] + k + 1 - at : capacity - at;
    written[k] = walk(bytes + starts[k], starts[k + 1] - starts[k], out + at, room, &measures[k]);
  };
  std::thread threads[kMostParts];
  for (std::size_t k = 1; k < parts; ++k) {
    try {
      threads[k] = std::thread(decodePart, k);
    } catch (const std::system_error&) {
      decodePart(k);
    }
  }
  decodePart(0);
  for (std::size_t k = 1; k < parts; ++k)
    if (threads[k].joinable()) threads[k].join();
  std::size_t total = 0;  // units so far, without a NUL
  UtfMeasure met{0, 0, false};
  bool whole = true;
  for (std::size_t k = 0; k < parts; ++k) {
    whole = whole && written[k] != 0;
    met.invalid += measures[k].invalid;
    met.multibyte = met.multibyte || measures[k].multibyte;
    if (!whole) continue;
    // Each part's units with its NUL; the last NUL ends the text.
    std::memmove(out + total, out + starts[k] + k, written[k] * sizeof(char16_t));
    total += written[k] - 1;
  }
  met.length = whole ? total + 1 : 0;
  if (measure) *measure = met;
  return met.length;
}

std::size_t WalkCp932(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                      UtfMeasure* measure) {
  std::size_t invalid = 0;
  const std::size_t written = Cp932Decode(bytes, size, out, capacity, &invalid, true);
  *measure = {written, invalid, false};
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
  const UtfMeasure measure = MeasureUtf8(m_pBytes, m_nSize, true);
  return measure.invalid == 0 && measure.multibyte ? TextEncoding::kUtf8 : TextEncoding::kCp932;
}

TextEncoding TextDecoder::Encoding() const {
  if (m_encoding == TextEncoding::kAuto) m_encoding = Detect();
  return m_encoding;
}

std::size_t TextDecoder::Capacity() const {
  const bool utf16 = m_encoding == TextEncoding::kUtf16Le || m_encoding == TextEncoding::kUtf16Be;
  // A byte gives a unit at most (a 4-byte UTF-8 sequence two); two bytes of UTF-16 one, and an
  // odd last byte one more.
  // The units more let a long text be decoded in parts at once.
  return utf16 ? (m_nSize + 1) / 2 + 1 : m_nSize + 1 + (kMostParts - 1);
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
    case TextEncoding::kAuto: {
      // The text is decoded as UTF-8 until it proves not to be; a Shift_JIS book mostly does
      // within its first bytes. Text without a multi-byte sequence reads the same either way.
      const Walk utf8 = [](const char* b, std::size_t n, char16_t* o, std::size_t c,
                           UtfMeasure* m) { return DecodeUtf8(b, n, o, c, m, true); };
      written = DecodeInParts(m_pBytes, m_nSize, out, capacity, &measure, utf8);
      if (written != 0 || measure.invalid == 0) {
        m_encoding = measure.multibyte ? TextEncoding::kUtf8 : TextEncoding::kCp932;
        m_nInvalid = 0;
        return written;
      }
      m_encoding = TextEncoding::kCp932;
      written = DecodeInParts(m_pBytes, m_nSize, out, capacity, &measure, WalkCp932);
      break;
    }
    case TextEncoding::kUtf8: {
      const Walk utf8 = [](const char* b, std::size_t n, char16_t* o, std::size_t c,
                           UtfMeasure* m) { return DecodeUtf8(b, n, o, c, m); };
      written = DecodeInParts(m_pBytes, m_nSize, out, capacity, &measure, utf8);
      break;
    }
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      written = DecodeUtf16(m_pBytes, m_nSize, m_encoding == TextEncoding::kUtf16Be, out, capacity,
                            &measure);
      break;
    default: written = DecodeInParts(m_pBytes, m_nSize, out, capacity, &measure, WalkCp932);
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
