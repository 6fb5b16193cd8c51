#include "platform/Utf.h"

#include <cstdint>

#include "platform/LineEnd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

// Length of the valid UTF-8 sequence at `s`, or 0 when the bytes there are not one.
std::size_t ValidSequenceLength(std::string_view s, std::size_t i, char32_t* cp) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const std::uint8_t b0 = b(0);
  const auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
    *cp = (char32_t(b0 & 0x1F) << 6) | (b(1) & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
    char32_t c = (char32_t(b0 & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;  // overlong or a surrogate
    *cp = c;
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    char32_t c = (char32_t(b0 & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
                 (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    if (c < 0x10000 || c > 0x10FFFF) return 0;
    *cp = c;
    return 4;
  }
  return 0;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

constexpr char16_t kReplacement = 0xFFFD;

// What a walk over book text gives goes to one of two sinks: the counter of the measuring step
// or the writer of the decoding step, so that the two steps can never disagree.
struct Counter {
  std::size_t length = 1;
  std::size_t invalid = 0;
  void Put(char16_t) { ++length; }
  void Put(char16_t, char16_t) { length += 2; }
  void PutAscii(const std::uint8_t*, std::size_t count) { length += count; }
  void Bad() {
    ++length;
    ++invalid;
  }
};

// How many of the bytes at p, of which `left` may be read, are ASCII that stands for itself: no
// NUL (the end), no CR (a lone one is rewritten) and no byte of a longer sequence.
inline std::size_t PlainAsciiRun(const std::uint8_t* p, std::size_t left) {
  std::size_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= left; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    if (const int mask = _mm_movemask_epi8(_mm_or_si128(v, special)); mask != 0)
      return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (k < left && p[k] != 0 && p[k] != '\r' && p[k] < 0x80) ++k;
  return k;
}

struct Writer {
  char16_t* out;
  std::size_t room;  // the NUL's place is kept back
  std::size_t written = 0;
  std::size_t invalid = 0;
  bool overflow = false;
  void Put(char16_t c) {
    if (written == room) {
      overflow = true;
      return;
    }
    out[written++] = c;
  }
  void Put(char16_t high, char16_t low) {
    Put(high);
    Put(low);
  }
  void PutAscii(const std::uint8_t* p, std::size_t count) {
    if (count > room - written) {
      overflow = true;
      count = room - written;
    }
    for (std::size_t k = 0; k < count; ++k) out[written + k] = p[k];
    written += count;
  }
  void Bad() {
    ++invalid;
    Put(kReplacement);
  }
  std::size_t Finish(bool gaveUp) {
    if (overflow || gaveUp) return 0;
    out[written] = 0;
    return written + 1;
  }
};

template <class Sink>
void PutCodePoint(Sink& sink, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    sink.Put(char16_t(0xD800 + (cp >> 10)), char16_t(0xDC00 + (cp & 0x3FF)));
  } else {
    sink.Put(char16_t(cp));
  }
}

struct Utf8Walk {
  std::size_t multibyte = 0;
  bool gaveUp = false;
};

template <class Sink>
Utf8Walk WalkUtf8(const std::uint8_t* p, std::size_t n, Sink& sink, bool detect) {
  Utf8Walk walk;
  std::size_t i = 0;
  const auto bad = [&] {
    sink.Bad();
    // Each byte left could begin a two-byte sequence at best.
    if (detect && !IsUtf8Text({0, sink.invalid, walk.multibyte + (n - i) / 2})) walk.gaveUp = true;
  };
  while (i < n && !walk.gaveUp) {
    const unsigned b = p[i++];
    if (b < 0x80) {
      if (b != 0 && b != '\r') {
        const std::size_t run = PlainAsciiRun(p + i - 1, n - i + 1);
        sink.PutAscii(p + i - 1, run);
        i += run - 1;
        continue;
      }
      if (b == 0) break;  // the text ends at a NUL
      char16_t c = char16_t(b);
      if (c == u'\r') c = CarriageReturnAs(i < n && p[i] == '\n');
      sink.Put(c);
      continue;
    }
    // Most of a Japanese text: three bytes in the basic plane, taken in one step.
    // Its value and form are worked out before the test, each byte read once: kept for later,
    // the compiler spills a byte and reloads it wider, which stalls every character.
    const unsigned c1 = i + 1 < n ? p[i] : 0;
    const unsigned c2 = i + 1 < n ? p[i + 1] : 0;
    const bool threeBytes = ((b & 0xF0) == 0xE0) & ((c1 & 0xC0) == 0x80) & ((c2 & 0xC0) == 0x80);
    const char32_t cp = ((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
    if (threeBytes) {
      i += 2;
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        ++walk.multibyte;
        sink.Put(char16_t(cp));
      } else {
        bad();  // overlong, or a surrogate as CESU-8 writes it
      }
      continue;
    }
    // The form the lead byte gives: its continuation bytes and the least code point it may carry.
    std::size_t need = 0;
    char32_t least = 0;
    char32_t value = 0;
    if (b >= 0xC0 && b <= 0xDF) {
      need = 1;
      least = 0x80;
      value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      least = 0x800;
      value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF7) {
      need = 3;
      least = 0x10000;
      value = b & 0x07;
    } else {
      bad();  // a stray continuation byte, or one UTF-8 never uses
      continue;
    }
    std::size_t k = 0;
    for (; k < need && i < n && (p[i] & 0xC0) == 0x80; ++k, ++i)
      value = (value << 6) | (p[i] & 0x3F);
    // Cut short, decoding resumes at the byte that broke it; a whole form is taken as one.
    if (k < need || value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      bad();
      continue;
    }
    ++walk.multibyte;
    PutCodePoint(sink, value);
  }
  return walk;
}

template <class Sink>
void WalkUtf16(const std::uint8_t* p, std::size_t size, bool bigEndian, Sink& sink) {
  const auto unit = [&](std::size_t k) -> char16_t {
    const unsigned a = p[2 * k];
    const unsigned b = p[2 * k + 1];
    return char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  const std::size_t units = size / 2;
  std::size_t n = 0;
  while (n < units && unit(n) != 0) ++n;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (u <= 0xDBFF && i + 1 < n) {
        const char16_t low = unit(i + 1);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          sink.Put(u, low);
          ++i;
          continue;
        }
      }
      sink.Bad();
      continue;
    }
    sink.Put(u == u'\r' ? CarriageReturnAs(i + 1 < n && unit(i + 1) == u'\n') : u);
  }
  if (n == units && size % 2 != 0) sink.Bad();  // half a unit at the end, and no NUL before it
}

}  // namespace

UtfMeasure MeasureUtf8(const char* bytes, std::size_t size, bool detect) {
  Counter counter;
  const Utf8Walk walk =
      WalkUtf8(reinterpret_cast<const std::uint8_t*>(bytes), size, counter, detect);
  return {counter.length, counter.invalid, walk.multibyte};
}

UtfMeasure MeasureUtf16(const char* bytes, std::size_t size, bool bigEndian) {
  Counter counter;
  WalkUtf16(reinterpret_cast<const std::uint8_t*>(bytes), size, bigEndian, counter);
  return {counter.length, counter.invalid, 0};
}

std::size_t DecodeUtf8(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                       UtfMeasure* measure, bool detect) {
  if (capacity == 0) return 0;
  Writer writer{out, capacity - 1};
  const Utf8Walk walk =
      WalkUtf8(reinterpret_cast<const std::uint8_t*>(bytes), size, writer, detect);
  const std::size_t written = writer.Finish(walk.gaveUp);
  if (measure) *measure = {written, writer.invalid, walk.multibyte};
  return written;
}

std::size_t DecodeUtf16(const char* bytes, std::size_t size, bool bigEndian, char16_t* out,
                        std::size_t capacity, UtfMeasure* measure) {
  if (capacity == 0) return 0;
  Writer writer{out, capacity - 1};
  WalkUtf16(reinterpret_cast<const std::uint8_t*>(bytes), size, bigEndian, writer);
  const std::size_t written = writer.Finish(false);
  if (measure) *measure = {written, writer.invalid, 0};
  return written;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const std::size_t n = ValidSequenceLength(bytes, i, &cp);
    if (n == 0) {
      out += char16_t(kEscapeBase + static_cast<std::uint8_t>(bytes[i]));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += n;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u - 0xD800) << 10) | (text[i + 1] - 0xDC00)));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out += char(u - kEscapeBase);  // an escaped byte goes back as itself
    } else {
      AppendUtf8(out, u);  // other lone surrogates cannot come from a path; kept as 3 bytes
    }
  }
  return out;
}

}  // namespace platform
