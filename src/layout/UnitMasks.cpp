/*
 * Turns UTF-16 text into the four bit masks of a UnitWord, either by a scalar loop that asks
 * charclass::Width or by SSE2, AVX2 or AVX-512 code that tests fixed ranges. A UnitMasks object
 * picks its way once, when built, by asking Supported; Classify then fills its block with vector
 * code for whole words, the scalar loop for the tail and words of nothing but others past the end.
 * ClassifyUnits does a single word in a way the caller names. The versions have to agree bit for
 * bit, so a change to the classes must be made in each of them.
 */
#include "layout/UnitMasks.h"

#include "layout/CharClass.h"
#include "layout/Notation.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Covers the AVX-512 code too. Target attributes let those functions be built without raising the
// instruction set of the whole file, so the processor must be asked at run time before one is
// called.
#define LINELAYOUT_AVX2 1
#endif

namespace linelayout {
namespace {

// One unit at a time.
UnitWord ClassifyScalar(const char16_t* p, const int units, const bool aozora) {
  std::uint64_t full = 0, open = 0, close = 0, other = 0;
  for (int j = 0; j < 64; ++j) {
    const std::uint64_t bit = 1ull << j;
    // Places past the text read as line feeds, which are others, and p is not touched there.
    const char16_t c = j < units ? p[j] : u'\n';
    // The marks are tested before the width, so that each gets its own mask; without `aozora` they
    // are classed by width like any character.
    if (aozora && c == notation::kAozoraReadingOpen) {
      open |= bit;
    } else if (aozora && c == notation::kAozoraReadingClose) {
      close |= bit;
    } else if (aozora && c == notation::kAozoraBar) {
      // A bar sets no bit at all, so in Aozora text the four masks together need not fill the
      // word.
      continue;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || charclass::Width(c) != 2) {
      other |= bit;
    } else {
      full |= bit;
    }
  }
  return {full, open, close, other};
}

#if defined(__SSE2__)
std::uint64_t Lanes(const __m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); }

// 64 units at once, sixteen at a time as their high and low bytes apart: every class is a
// test of one or both bytes.
UnitWord ClassifySse2(const char16_t* p, const bool aozora) {
  const auto bytes = [](const int c) { return _mm_set1_epi8(static_cast<char>(c)); };
  const __m128i lowByte = _mm_set1_epi16(0x00FF);
  std::uint64_t full = 0, open = 0, close = 0, other = 0;
  for (int q = 0; q < 4; ++q) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q + 8));
    // Shifting or masking first leaves every lane within 0 to 255, so the saturating pack changes
    // no value and the bytes stay in text order.
    const __m128i hi = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    const __m128i lo = _mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
    const __m128i hiFF = _mm_cmpeq_epi8(hi, bytes(0xFF));
    // Below U+0080, half-width katakana U+FF61 to U+FF9F, surrogates U+D800 to U+DFFF.
    const __m128i ascii =
        _mm_and_si128(_mm_cmpeq_epi8(hi, _mm_setzero_si128()), _mm_cmpgt_epi8(lo, bytes(-1)));
    // A range test with one unsigned comparison: bytes below 0x61 wrap round to large values. 0x9F
    // gives 0x3E, which the minimum with 0x3E leaves alone; 0x60 gives 0xFF, which it changes, so
    // the lane fails.
    const __m128i kanaLow = _mm_sub_epi8(lo, bytes(0x61));
    const __m128i kana =
        _mm_and_si128(hiFF, _mm_cmpeq_epi8(_mm_min_epu8(kanaLow, bytes(0x9F - 0x61)), kanaLow));
    // The high bytes 0xD8 to 0xDF differ only in their low three bits, which the mask clears: 0xDC
    // becomes 0xD8, while 0xE0 stays 0xE0.
    const __m128i surrogate = _mm_cmpeq_epi8(_mm_and_si128(hi, bytes(0xF8)), bytes(0xD8));
    const __m128i others = _mm_or_si128(_mm_or_si128(ascii, kana), surrogate);
    __m128i marks = others;
    const int shift = 16 * q;
    if (aozora) {
      using namespace notation;
      // One high-byte test serves both reading marks, and the bar reuses hiFF. ClassifyAvx2 leans
      // on the same two facts.
      static_assert(kAozoraReadingOpen >> 8 == kAozoraReadingClose >> 8 && kAozoraBar >> 8 == 0xFF);
      const __m128i markHi = _mm_cmpeq_epi8(hi, bytes(kAozoraReadingOpen >> 8));
      const __m128i opens =
          _mm_and_si128(markHi, _mm_cmpeq_epi8(lo, bytes(kAozoraReadingOpen & 0xFF)));
      const __m128i closes =
          _mm_and_si128(markHi, _mm_cmpeq_epi8(lo, bytes(kAozoraReadingClose & 0xFF)));
      const __m128i bars = _mm_and_si128(hiFF, _mm_cmpeq_epi8(lo, bytes(kAozoraBar & 0xFF)));
      // Bars go into `marks` but not into `others`, which keeps them out of `full` without giving
      // them a bit elsewhere.
      marks = _mm_or_si128(_mm_or_si128(marks, bars), _mm_or_si128(opens, closes));
      open |= Lanes(opens) << shift;
      close |= Lanes(closes) << shift;
    }
    other |= Lanes(others) << shift;
    // The flip is held to sixteen bits, as a plain ~ would also set the bits of later quarters.
    // Marks of 0x0005 give 0xFFFA, then move up by 16 * q.
    full |= (Lanes(marks) ^ 0xFFFF) << shift;
  }
  return {full, open, close, other};
}
#endif

#if defined(LINELAYOUT_AVX2)
// 64 units, 32 at a time, as ClassifySse2 takes them.
[[gnu::target("avx2")]] UnitWord ClassifyAvx2(const char16_t* p, const bool aozora) {
  using namespace notation;
  const __m256i lowByte = _mm256_set1_epi16(0x00FF);
  const __m256i byteFF = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i kanaFirst = _mm256_set1_epi8(0x61);
  const __m256i kanaSpan = _mm256_set1_epi8(0x9F - 0x61);
  const __m256i surrogateBits = _mm256_set1_epi8(static_cast<char>(0xF8));
  const __m256i surrogateHi = _mm256_set1_epi8(static_cast<char>(0xD8));
  const __m256i markHiByte = _mm256_set1_epi8(static_cast<char>(kAozoraReadingOpen >> 8));
  const __m256i openLo = _mm256_set1_epi8(static_cast<char>(kAozoraReadingOpen & 0xFF));
  const __m256i closeLo = _mm256_set1_epi8(static_cast<char>(kAozoraReadingClose & 0xFF));
  const __m256i barLo = _mm256_set1_epi8(static_cast<char>(kAozoraBar & 0xFF));
  UnitWord out;
  for (int q = 0; q < 2; ++q) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * q));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * q + 16));
    // The packs work in 128-bit lanes: the permute puts the units back in order.
    const __m256i hi = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xD8);
    // Packing a and b leaves the quarters as low a, low b, high a, high b; 0xD8 picks quarters 0,
    // 2, 1, 3, which is text order again. Without it the mask bits would name the wrong units.
    const __m256i lo = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_and_si256(a, lowByte), _mm256_and_si256(b, lowByte)), 0xD8);
    const __m256i hiFF = _mm256_cmpeq_epi8(hi, byteFF);
    // Bytes compare as signed, so byteFF is -1 here and the test passes for low bytes 0x00 to
    // 0x7F.
    const __m256i ascii = _mm256_and_si256(_mm256_cmpeq_epi8(hi, _mm256_setzero_si256()),
                                           _mm256_cmpgt_epi8(lo, byteFF));
    const __m256i kanaLow = _mm256_sub_epi8(lo, kanaFirst);
    const __m256i kana =
        _mm256_and_si256(hiFF, _mm256_cmpeq_epi8(_mm256_min_epu8(kanaLow, kanaSpan), kanaLow));
    const __m256i surrogate = _mm256_cmpeq_epi8(_mm256_and_si256(hi, surrogateBits), surrogateHi);
    const __m256i others = _mm256_or_si256(_mm256_or_si256(ascii, kana), surrogate);
    __m256i marks = others;
    const int shift = 32 * q;
    // With 32 lanes, unit 31 sets the sign bit of the int. Going through uint32_t stops it from
    // being extended into the bits of units 32 to 63.
    const auto lanes = [](const int mask) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(mask));
    };
    if (aozora) {
      const __m256i markHi = _mm256_cmpeq_epi8(hi, markHiByte);
      const __m256i opens = _mm256_and_si256(markHi, _mm256_cmpeq_epi8(lo, openLo));
      const __m256i closes = _mm256_and_si256(markHi, _mm256_cmpeq_epi8(lo, closeLo));
      const __m256i bars = _mm256_and_si256(hiFF, _mm256_cmpeq_epi8(lo, barLo));
      marks = _mm256_or_si256(_mm256_or_si256(marks, bars), _mm256_or_si256(opens, closes));
      out.open |= lanes(_mm256_movemask_epi8(opens)) << shift;
      out.close |= lanes(_mm256_movemask_epi8(closes)) << shift;
    }
    out.other |= lanes(_mm256_movemask_epi8(others)) << shift;
    out.full |= (lanes(_mm256_movemask_epi8(marks)) ^ 0xFFFFFFFFull) << shift;
  }
  return out;
}

// Lanes of v in [first, last], and lanes equal to c.
[[gnu::target("avx512f,avx512bw")]] inline __mmask32 InRange512(const __m512i v,
                                                                const char16_t first,
                                                                const char16_t last) {
  // Units below `first` wrap round to large unsigned values, so one comparison checks both ends:
  // for 0xFF61 to 0xFF9F, 0xFF60 gives 0xFFFF, well over the span of 0x3E.
  return _mm512_cmple_epu16_mask(_mm512_sub_epi16(v, _mm512_set1_epi16(short(first))),
                                 _mm512_set1_epi16(short(last - first)));
}
[[gnu::target("avx512f,avx512bw")]] inline __mmask32 Equal512(const __m512i v, const char16_t c) {
  return _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16(short(c)));
}

// 64 units, 32 at a time, each class a comparison straight into a mask.
[[gnu::target("avx512f,avx512bw")]] UnitWord ClassifyAvx512(const char16_t* p, const bool aozora) {
  using namespace notation;
  UnitWord out;
  for (int q = 0; q < 2; ++q) {
    const __m512i v = _mm512_loadu_si512(p + 32 * q);
    const __mmask32 others = _mm512_cmplt_epu16_mask(v, _mm512_set1_epi16(0x80)) |
                             InRange512(v, 0xFF61, 0xFF9F) | InRange512(v, 0xD800, 0xDFFF);
    __mmask32 marks = others;
    const int shift = 32 * q;
    if (aozora) {
      const __mmask32 opens = Equal512(v, kAozoraReadingOpen);
      const __mmask32 closes = Equal512(v, kAozoraReadingClose);
      marks |= opens | closes | Equal512(v, kAozoraBar);
      out.open |= std::uint64_t{opens} << shift;
      out.close |= std::uint64_t{closes} << shift;
    }
    out.other |= std::uint64_t{others} << shift;
    // The complement is cut to 32 bits before it is widened, so the first half cannot set bits of
    // the second.
    out.full |= std::uint64_t{static_cast<__mmask32>(~marks)} << shift;
  }
  return out;
}
#endif

}  // namespace

// True only if the code for `way` was built in and, for AVX2 and AVX-512, the running processor
// has it. AVX-512 needs both features, since the comparisons of 16-bit lanes belong to avx512bw.
bool Supported(const Classifier way) {
  switch (way) {
    case Classifier::kScalar: return true;
    case Classifier::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Classifier::kAvx2:
#if defined(LINELAYOUT_AVX2)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case Classifier::kAvx512:
#if defined(LINELAYOUT_AVX2)
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
      return false;
#endif
  }
  return false;
}

// The vector versions read 64 units whatever the text holds, so a shorter stretch goes to the
// scalar loop, as does a way that was not built in. The processor is not asked here: the caller
// must have had true from Supported(way).
UnitWord ClassifyUnits(const char16_t* p, const int units, const bool aozora,
                       const Classifier way) {
  if (units >= 64) {
#if defined(LINELAYOUT_AVX2)
    if (way == Classifier::kAvx512) return ClassifyAvx512(p, aozora);
    if (way == Classifier::kAvx2) return ClassifyAvx2(p, aozora);
#endif
#if defined(__SSE2__)
    if (way == Classifier::kSse2) return ClassifySse2(p, aozora);
#endif
  }
  return ClassifyScalar(p, units < 64 ? units : 64, aozora);
}

// Tried from widest to narrowest. The initial m_from of -4096 puts unit 0 at word 64, just past
// the block, so Covers is false for every index from 0 up until Classify has run.
UnitMasks::UnitMasks()
    : m_way(Supported(Classifier::kAvx512) ? Classifier::kAvx512
            : Supported(Classifier::kAvx2) ? Classifier::kAvx2
            : Supported(Classifier::kSse2) ? Classifier::kSse2
                                           : Classifier::kScalar) {}

void UnitMasks::Classify(const char16_t* text, const int from, const int length,
                         const bool aozora) {
  // Covers, WordStart and Word all count from here, so words start at `from` and 64-unit steps
  // after it, not at multiples of 64 in the text.
  m_from = from;
  const int units = length - from;
  // Whole words in the widest way, the rest one unit at a time.
  const int whole = units >= kWords * 64 ? kWords : units > 0 ? units / 64 : 0;
  // Shared by the loops below: at most one vector loop runs, and the last loop carries on from
  // where it stopped, or from 0 when the way is scalar.
  int word = 0;
#if defined(LINELAYOUT_AVX2)
  if (m_way == Classifier::kAvx512)
    for (; word < whole; ++word) m_word[word] = ClassifyAvx512(text + from + 64 * word, aozora);
  if (m_way == Classifier::kAvx2)
    for (; word < whole; ++word) m_word[word] = ClassifyAvx2(text + from + 64 * word, aozora);
#endif
#if defined(__SSE2__)
  if (m_way == Classifier::kSse2)
    for (; word < whole; ++word) m_word[word] = ClassifySse2(text + from + 64 * word, aozora);
#endif
  for (; word < kWords; ++word) {
    const int base = 64 * word;
    // In the scalar way units - base can exceed 64; ClassifyScalar looks at the first 64 only.
    m_word[word] = base < units ? ClassifyScalar(text + from + base, units - base, aozora)
                                : UnitWord{0, 0, 0, ~0ull};
  }
}

}  // namespace linelayout
