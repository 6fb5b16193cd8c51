#include "platform/Cp932.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/LineEnd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CP932_AVX512 1
#endif

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailCount = 0xFC - kTrailFirst + 1;
constexpr unsigned kLowLeadCount = 0x9F - 0x81 + 1;
constexpr unsigned kLeadCount = kLowLeadCount + (0xFC - 0xE0 + 1);

// Generated from glibc's "CP932" by tools/GenerateCp932Table.cpp. A pair whose entry is 0xFFFD
// is still one character; an entry of 0 (column 0x7F) means the second byte is no trail byte.
constexpr char16_t kDoubleByte[kLeadCount][kTrailCount] = {
#include "platform/Cp932Table.inc"
};

constexpr bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsTrail(unsigned b) { return b >= kTrailFirst && b <= 0xFC && b != 0x7F; }

// A table rather than a comparison: kanji leads on both sides of the gap alternate unpredictably.
constexpr std::array<std::uint8_t, 256> kLeadRow = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    if (IsLead(b)) table[b] = std::uint8_t(b <= 0x9F ? b - 0x81 : b - 0xE0 + kLowLeadCount);
  return table;
}();

// The character of each byte on its own; 0 marks a lead byte (a NUL never reaches the lookup).
constexpr std::array<char16_t, 256> kSingle = [] {
  std::array<char16_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    if (b < 0x80)
      table[b] = char16_t(b);
    else if (b >= 0xA1 && b <= 0xDF)
      table[b] = char16_t(0xFF61 + (b - 0xA1));
    else if (IsLead(b))
      table[b] = 0;
    else
      table[b] = kReplacement;
  }
  return table;
}();

#if defined(__SSE2__)
// Every pair at (lead << 8) | trail, so that a run of pairs needs no row arithmetic; only pairs
// of a lead and a trail byte are looked up, the other entries are never read.
constexpr std::array<char16_t, 0x10000> kPairs = [] {
  std::array<char16_t, 0x10000> table{};
  for (unsigned lead = 0; lead < 256; ++lead)
    for (unsigned trail = 0; trail < 256; ++trail)
      table[lead << 8 | trail] = IsLead(lead) && IsTrail(trail)
                                     ? kDoubleByte[kLeadRow[lead]][trail - kTrailFirst]
                                     : kReplacement;
  return table;
}();

// Lanes whose unsigned 16-bit value lies in [first, first + span].
inline __m128i InRange(__m128i v, unsigned first, unsigned span) {
  const __m128i offset = _mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(first)));
  return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(static_cast<short>(span))),
                         _mm_setzero_si128());
}

// Of the 16 bytes at p, which are ASCII other than CR (a lone CR is rewritten) and NUL (the
// text's end): bit k for p[k].
inline unsigned PlainAscii(__m128i v) {
  const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
  const __m128i nul = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(v, cr), nul))) & 0xFFFF;
}

// Of the 8 byte pairs at p, which are a lead byte then a trail byte: two bits for each pair.
inline unsigned WholePairs(__m128i v) {
  const __m128i lead = _mm_and_si128(v, _mm_set1_epi16(0xFF));
  const __m128i trail = _mm_srli_epi16(v, 8);
  const __m128i isLead =
      _mm_or_si128(InRange(lead, 0x81, 0x9F - 0x81), InRange(lead, 0xE0, 0xFC - 0xE0));
  const __m128i isTrail = _mm_andnot_si128(_mm_cmpeq_epi16(trail, _mm_set1_epi16(0x7F)),
                                           InRange(trail, kTrailFirst, 0xFC - kTrailFirst));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(isLead, isTrail)));
}

// Decodes what the bytes at p[i], of which 16 may be read, begin with: an ASCII run or a run of
// pairs, up to 16 units into out[written], which has room for 16. Returns false when p[i]
// begins neither, for the character-wise step to take.
inline bool TakeRun(const std::uint8_t* p, std::size_t& i, char16_t* out, std::size_t& written,
                    std::size_t& broken) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
  if (const unsigned ascii = PlainAscii(v); ascii & 1) {
    const auto run = static_cast<std::size_t>(__builtin_ctz(~ascii));  // bit 16 is clear
    if (run == 16) {
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written + 8), _mm_unpackhi_epi8(v, zero));
    } else {
      // Nothing past the run is written: the caller's block beyond the text stays as it was.
      for (std::size_t k = 0; k < run; ++k) out[written + k] = p[i + k];
    }
    i += run;
    written += run;
    return true;
  }
  const unsigned pairs = WholePairs(v);
  if ((pairs & 1) == 0) return false;
  alignas(16) std::uint16_t index[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(index),
                  _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
  if (pairs == 0xFFFF) {
    // Eight whole pairs, as most of a Japanese text is: no count to follow.
    const __m128i units =
        _mm_setr_epi16(static_cast<short>(kPairs[index[0]]), static_cast<short>(kPairs[index[1]]),
                       static_cast<short>(kPairs[index[2]]), static_cast<short>(kPairs[index[3]]),
                       static_cast<short>(kPairs[index[4]]), static_cast<short>(kPairs[index[5]]),
                       static_cast<short>(kPairs[index[6]]), static_cast<short>(kPairs[index[7]]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), units);
    const __m128i bad = _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(kReplacement)));
    if (const int mask = _mm_movemask_epi8(bad); mask != 0)
      broken += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(mask))) / 2;
    i += 16;
    written += 8;
    return true;
  }
  const auto run = static_cast<std::size_t>(__builtin_ctz(~pairs | 0x10000)) / 2;
  for (std::size_t k = 0; k < run; ++k) {
    const char16_t c = kPairs[index[k]];
    broken += c == kReplacement;
    out[written + k] = c;
  }
  i += 2 * run;
  written += run;
  return true;
}
#endif

#if defined(CP932_AVX512)
#define CP932_WIDE_TARGET gnu::target("avx512f,avx512bw,avx512vbmi2")

// Row 0x81 up to its gap at 0x7F: the commas, stops, brackets and long vowel mark of most
// Japanese text, looked up from two registers.
struct alignas(64) PunctuationRow {
  char16_t unit[64];
};
constexpr PunctuationRow kPunctuation = [] {
  PunctuationRow row{};
  for (unsigned column = 0; column < 64; ++column) row.unit[column] = kDoubleByte[0][column];
  return row;
}();

// Lanes whose unsigned 16-bit value lies in [first, first + span].
[[CP932_WIDE_TARGET]] inline __mmask32 InRange512(__m512i v, unsigned first, unsigned span) {
  return _mm512_cmple_epu16_mask(_mm512_sub_epi16(v, _mm512_set1_epi16(static_cast<short>(first))),
                                 _mm512_set1_epi16(static_cast<short>(span)));
}

// The entries of 16 pairs, from their indices into kPairs. The gather reads 32 bits at each,
// of which the entry is the low half: the last pair, 0xFCFC, has room after it.
[[CP932_WIDE_TARGET]] inline __m256i GatherPairs(__m256i indices) {
  const auto* table = reinterpret_cast<const int*>(kPairs.data());
  constexpr __mmask16 kAll = 0xFFFF;  // masked forms: the plain ones have an undefined source
  return _mm512_maskz_cvtepi32_epi16(
      kAll, _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll,
                                        _mm512_maskz_cvtepu16_epi32(kAll, indices), table, 2));
}

// Decodes the 64 bytes at p[i] when they are 32 whole pairs; returns false, having written
// nothing, otherwise. Hiragana are worked out and the punctuation row is permuted from
// registers; only the other pairs, packed together, go through a gather of the table, the
// dearest step, as it reads one entry a cycle.
[[CP932_WIDE_TARGET]] inline bool TakeThirtyTwoPairs(const std::uint8_t* p, std::size_t& i,
                                                     char16_t* out, std::size_t& written,
                                                     std::size_t& broken) {
  const __m512i v = _mm512_loadu_si512(p + i);
  const __m512i lead = _mm512_and_si512(v, _mm512_set1_epi16(0xFF));
  const __m512i trail = _mm512_srli_epi16(v, 8);
  const __mmask32 isLead =
      InRange512(lead, 0x81, 0x9F - 0x81) | InRange512(lead, 0xE0, 0xFC - 0xE0);
  const __mmask32 isTrail = InRange512(trail, kTrailFirst, 0xFC - kTrailFirst) &
                            _mm512_cmpneq_epi16_mask(trail, _mm512_set1_epi16(0x7F));
  if (static_cast<__mmask32>(isLead & isTrail) != 0xFFFFFFFFu) return false;
  const __m512i index = _mm512_or_si512(_mm512_slli_epi16(lead, 8), trail);

  const __m512i fromHiragana = _mm512_sub_epi16(index, _mm512_set1_epi16(short(0x829F)));
  const __mmask32 hiragana =
      _mm512_cmple_epu16_mask(fromHiragana, _mm512_set1_epi16(0x82F1 - 0x829F));
  const __m512i column = _mm512_sub_epi16(index, _mm512_set1_epi16(short(0x8140)));
  const __mmask32 punctuation = _mm512_cmple_epu16_mask(column, _mm512_set1_epi16(0x3E));
  const __m512i punctuated = _mm512_permutex2var_epi16(_mm512_load_si512(kPunctuation.unit), column,
                                                       _mm512_load_si512(kPunctuation.unit + 32));
  __m512i units =
      _mm512_mask_add_epi16(punctuated, hiragana, fromHiragana, _mm512_set1_epi16(0x3041));
  const auto looked = static_cast<__mmask32>(~(hiragana | punctuation));
  if (looked != 0) {
    // The lanes past the packed ones read entry 0. The halves are moved with masked forms,
    // as the plain ones leave GCC seeing an undefined source.
    const __m512i packed = _mm512_maskz_compress_epi16(looked, index);
    const __m256i first = GatherPairs(_mm512_maskz_extracti64x4_epi64(0xF, packed, 0));
    __m512i entries = _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), first, 0);
    if (__builtin_popcount(looked) > 16)
      entries = _mm512_maskz_inserti64x4(
          0xFF, entries, GatherPairs(_mm512_maskz_extracti64x4_epi64(0xF, packed, 1)), 1);
    units = _mm512_mask_expand_epi16(units, looked, entries);
  }
  _mm512_storeu_si512(out + written, units);
  broken += static_cast<std::size_t>(__builtin_popcount(
      _mm512_cmpeq_epi16_mask(units, _mm512_set1_epi16(static_cast<short>(kReplacement)))));
  i += 64;
  written += 32;
  return true;
}
#endif

std::size_t TextLength(const char* bytes, std::size_t size) {
  if (size == 0) return 0;
  const void* nul = std::memchr(bytes, 0, size);
  return nul ? std::size_t(static_cast<const char*>(nul) - bytes) : size;
}

// The character starting at `p[i]`, of the `n` bytes; advances `i` past its one or two bytes.
inline char16_t Next(const std::uint8_t* p, std::size_t n, std::size_t& i) {
  const unsigned b = p[i++];
  const char16_t c = kSingle[b];
  if (c != 0) return c;
  if (i == n) return kReplacement;
  const unsigned column = unsigned(p[i]) - kTrailFirst;  // wraps for bytes below the range
  if (column >= kTrailCount) return kReplacement;
  const char16_t pair = kDoubleByte[kLeadRow[b]][column];
  if (pair == 0) return kReplacement;
  ++i;
  return pair;
}

// As Next, with a lone CR made a line end where `loneCrAsLf` asks for it.
inline char16_t NextInText(const std::uint8_t* p, std::size_t n, std::size_t& i, bool loneCrAsLf) {
  const char16_t c = Next(p, n, i);
  return c == u'\r' && loneCrAsLf ? CarriageReturnAs(i < n && p[i] == '\n') : c;
}

// Every character, even a broken byte, is exactly one unit: no CP932 character is outside the BMP.
// Counting needs only the byte classes, not the pair table.
std::size_t CharacterCount(const std::uint8_t* p, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++count) {
    const unsigned b = p[i++];
    if (kSingle[b] == 0 && i < n && IsTrail(p[i])) ++i;
  }
  return count;
}

#if defined(CP932_AVX512)
// As the 16-byte loop of Cp932Decode, with 32 pairs at a time while 64 bytes are left.
[[CP932_WIDE_TARGET, gnu::flatten]] void DecodeRunsAvx512(const std::uint8_t* p, std::size_t n,
                                                          std::size_t& at, char16_t* out,
                                                          std::size_t& done, std::size_t& bad,
                                                          bool loneCrAsLf) {
  // Kept in registers while the loop runs, not read back through the references each step.
  std::size_t i = at, written = done, broken = bad;
  while (i + 64 <= n) {
    if (TakeThirtyTwoPairs(p, i, out, written, broken)) continue;
    if (TakeRun(p, i, out, written, broken)) continue;
    if (p[i] == 0) break;  // the text's end
    const char16_t c = NextInText(p, n, i, loneCrAsLf);
    broken += c == kReplacement;
    out[written++] = c;
  }
  at = i;
  done = written;
  bad = broken;
}
#endif

}  // namespace

std::size_t Cp932DecodedLength(const char* bytes, std::size_t size) {
  const std::size_t n = TextLength(bytes, size);
  return CharacterCount(reinterpret_cast<const std::uint8_t*>(bytes), n) + 1;
}

namespace {
std::atomic<bool> g_wideSteps{true};
}  // namespace

void SetWideCp932StepsForTesting(bool on) { g_wideSteps.store(on, std::memory_order_relaxed); }

std::size_t Cp932Decode(const char* bytes, std::size_t size, char16_t* out, std::size_t capacity,
                        std::size_t* invalid, bool loneCrAsLf) {
  if (capacity == 0) return 0;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
  const std::size_t room = capacity - 1;  // the NUL's place is kept back
#if defined(__SSE2__)
  const bool ample = room >= size;
#else
  const bool ample = false;
#endif
  // The text ends at its first NUL. With room for every byte the steps stop at it themselves,
  // as no run holds one, and the bytes need no search of their own.
  std::size_t n = ample ? size : TextLength(bytes, size);
  std::size_t written = 0;
  std::size_t broken = 0;  // no CP932 character is U+FFFD itself
  std::size_t i = 0;
#if defined(__SSE2__)
  // Each byte gives a unit at most, so with room for every byte no step needs to check for it.
  if (ample) {
#if defined(CP932_AVX512)
    static const bool avx512 = __builtin_cpu_supports("avx512f") &&
                               __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vbmi2");
    if (avx512 && g_wideSteps.load(std::memory_order_relaxed))
      DecodeRunsAvx512(p, n, i, out, written, broken, loneCrAsLf);
#endif
    while (i + 16 <= n) {
      if (TakeRun(p, i, out, written, broken)) continue;
      if (p[i] == 0) {
        n = i;
        break;
      }
      const char16_t c = NextInText(p, n, i, loneCrAsLf);
      broken += c == kReplacement;
      out[written++] = c;
    }
  }
#endif
  for (; i < n && p[i] != 0; ++written) {
    if (written == room) return 0;
    const char16_t c = NextInText(p, n, i, loneCrAsLf);
    broken += c == kReplacement;
    out[written] = c;
  }
  out[written] = 0;
  if (invalid) *invalid = broken;
  return written + 1;
}

std::u16string DecodeCp932(std::string_view bytes) {
  std::u16string text(Cp932DecodedLength(bytes.data(), bytes.size()) - 1, u'\0');
  // The string's own terminator takes the NUL the decoder writes.
  Cp932Decode(bytes.data(), bytes.size(), text.data(), text.size() + 1);
  return text;
}

}  // namespace platform
