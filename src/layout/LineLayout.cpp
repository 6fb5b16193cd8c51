#include "layout/LineLayout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "layout/AozoraLayout.h"
#include "layout/CharClass.h"
#include "layout/Notation.h"
#include "layout/UnitMasks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linelayout {
namespace {

// The markup characters of a document type: a wide step never goes past one of them.
struct Stops {
  char16_t ch[4] = {};
  int count = 0;
  bool Has(char16_t c) const { return std::find(ch, ch + count, c) != ch + count; }
};

Stops StopsOf(int docType) {
  using namespace notation;
  if (docType == kTanzakuFormat) return {{kBaseOpen, kBaseClose, kReadingOpen, kReadingClose}, 4};
  if (docType == kAozoraBunko) return {{kAozoraReadingOpen, kAozoraReadingClose, kAozoraBar}, 3};
  return {};
}

inline bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A unit a wide step takes: no stop and no surrogate, and with `fullWidth`, a character two
// half-width units wide as well (so no line feed).
inline bool Takes(char16_t c, const Stops& stops, bool fullWidth) {
  if (IsSurrogate(c) || stops.Has(c)) return false;
  return !fullWidth || charclass::Width(c) == 2;
}

// Takes runs of units in wide steps: eight at a time where the buffer allows, one at a time
// near its end.
class WideScan {
 public:
  explicit WideScan(const Stops& stops) : m_stops(stops) {
#if defined(__SSE2__)
    for (int s = 0; s < 4; ++s)
      m_stop[s] = _mm_set1_epi16(static_cast<short>(s < stops.count ? stops.ch[s] : stops.ch[0]));
#endif
  }

  // How many units from p[0], at most `limit`, a step takes; p[0 .. readable-1] may be read,
  // and `readable` is more than `limit`.
  template <bool kFullWidth>
  std::size_t Take(const char16_t* p, const std::size_t limit, const std::size_t readable) const {
    std::size_t k = 0;
#if defined(__SSE2__)
    // A lane is out when it is a surrogate, a stop, or (full-width runs) below U+0080 or
    // half-width katakana. Unsigned x <= y is subs(x, y) == 0.
    const __m128i zero = _mm_setzero_si128();
    for (; k < limit && k + 8 <= readable; k += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      __m128i out = _mm_cmpeq_epi16(
          _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(0xD800))),
                         _mm_set1_epi16(0x07FF)),
          zero);
      if constexpr (kFullWidth) {
        out = _mm_or_si128(out, _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x7F)), zero));
        out = _mm_or_si128(
            out, _mm_cmpeq_epi16(
                     _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(0xFF61))),
                                    _mm_set1_epi16(0xFF9F - 0xFF61)),
                     zero));
      }
      if (m_stops.count > 0)
        for (const __m128i& s : m_stop) out = _mm_or_si128(out, _mm_cmpeq_epi16(v, s));
      if (const int mask = _mm_movemask_epi8(out); mask != 0) {
        k += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
        return std::min(k, limit);
      }
    }
    if (k >= limit) return limit;
#endif
    while (k < limit && Takes(p[k], m_stops, kFullWidth)) ++k;
    return k;
  }

 private:
  Stops m_stops;
#if defined(__SSE2__)
  __m128i m_stop[4];
#endif
};

// Bit helpers of the line walker: bit j of a word stands for the unit j places ahead.
constexpr std::uint64_t kByteOnes = 0x0101010101010101ull;

// Each bit set where an odd number of x's bits lie at or below it.
inline std::uint64_t PrefixXor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

constexpr std::array<std::array<std::uint8_t, 8>, 256> SelectInByteTable() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    int seen = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (byte >> bit & 1) table[byte][seen++] = static_cast<std::uint8_t>(bit);
  }
  return table;
}
constexpr auto kSelectInByte = SelectInByteTable();

// The set bits of a word, counted once so that each line can find its last character among
// them. Without a popcount or pdep instruction in the baseline, bytes count in parallel.
class BitSelect {
 public:
  explicit BitSelect(const std::uint64_t x) : m_x(x) {
    std::uint64_t s = x - ((x >> 1) & 0x5555555555555555ull);
    s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    m_upTo = s * kByteOnes;  // byte j: the bits of bytes 0 .. j
  }
  int Count() const { return static_cast<int>(m_upTo >> 56); }
  // Where the k-th set bit (from 0) lies; k is below Count().
  int Select(const int k) const {
    // Bytes whose running count is at most k come before it; none borrows, as
    // 0x80 + k - upTo[j] stays above zero.
    const std::uint64_t before =
        ((kByteOnes * (0x80u | static_cast<unsigned>(k))) - m_upTo) & (kByteOnes * 0x80);
    const int byte = static_cast<int>(((before >> 7) * kByteOnes) >> 56);
    const int below = static_cast<int>(((m_upTo << 8) >> (8 * byte)) & 0xFF);
    const unsigned bits = static_cast<unsigned>(m_x >> (8 * byte)) & 0xFF;
    return 8 * byte + kSelectInByte[bits][k - below];
  }

 private:
  std::uint64_t m_x;
  std::uint64_t m_upTo;
};


// A step that stopped before a second half leaves its first half to the pass, which takes
// the pair together.
inline std::size_t BackOffPair(const char16_t* p, std::size_t k) {
  return k > 0 && charclass::IsLowSurrogate(p[k]) ? k - 1 : k;
}

// The pass of types 0 to 2. With kWide, runs that only count are taken in wide steps; without
// it every character goes through the loop, which the wide steps must match exactly.
template <bool kWide>
int PlainPass(const char16_t* text, const int length, const Rules& rules, LineStarts* lineStart) {
  using namespace notation;
  const int n = rules.nCharsPerLine;
  const bool tanzaku = rules.nDocType == kTanzakuFormat;
  const bool aozora = rules.nDocType == kAozoraBunko;
  const WideScan scan(StopsOf(rules.nDocType));

  int count = 0;
  int lineBegin = 0;  // where the current display line starts
  int w = 0;
  bool hidden = false;
  HangingRule hanging(rules);
  bool openBase = false;
  int baseStart = 0;
  int baseLength = 0;
  if (lineStart) lineStart->Set(0, 0);

  int i = 0;
  // Type 0 and 2 lines are walked whole by unit masks, a word of them at a time, as far as
  // the units need no more than counting; the walk starts at a line's start, and a line it
  // hands back to the steps below is theirs to its end.
  const bool walks = kWide && n >= 1 && (rules.nDocType == kPlainText || aozora);
  const bool kinsoku = rules.nKinsokuArea != 0;
  UnitMasks masks;
  // The walk holds its place by value, so that the line table's stores cannot make the
  // compiler read it again.
  struct Place {
    int i, w, count, lineBegin;
  };
  const auto walk = [&masks, text, length, n, aozora, kinsoku, lineStart](Place at) -> Place {
    auto& [i, w, count, lineBegin] = at;
    bool inReading = false;  // at the start of the word, which the last word ended inside
    for (;;) {
      if (!masks.Covers(i)) masks.Classify(text, i, length, aozora);
      const UnitWord& unit = masks.Word(i);
      const int base = masks.WordStart(i);
      std::uint64_t left = ~0ull << (i - base);  // the units of the word not taken yet
      // Inside a reading from its open mark up to its close mark, while the two alternate.
      const std::uint64_t reading =
          PrefixXor((unit.open | unit.close) & left) ^ (inReading ? ~0ull : 0);
      const std::uint64_t unpaired = (unit.open & ~reading) | (unit.close & reading);
      std::uint64_t stop = (unpaired | (unit.other & ~reading)) & left;
      if (length - base < 64) stop |= 1ull << (length - base);
      const int end = stop ? __builtin_ctzll(stop) : 64;
      const std::uint64_t before = end < 64 ? (1ull << end) - 1 : ~0ull;
      const std::uint64_t shown = unit.full & ~reading & before & left;  // units that take room
      const std::uint64_t skipped = (reading | unit.close) & before & left;
      // Where every unit up to the stop takes room, as in most text without readings, the
      // k-th of them is k units on.
      const int first = i - base;
      const bool solid = shown == (before & left);
      const BitSelect adds(solid ? 0 : shown);
      const int total = solid ? end - first : adds.Count();
      int taken = 0;  // of the adds, by lines ended in this word
      for (;;) {
        if (w == 0) {
          // A display line's start moves over readings and their marks.
          const std::uint64_t rest = shown & left;
          const std::uint64_t lead = rest ? (rest & (0 - rest)) - 1 : ~0ull;
          if (const std::uint64_t moved = skipped & lead & left) {
            lineBegin += BitSelect(moved).Count();
            if (lineStart) lineStart->Set(count, lineBegin);
          }
        }
        const int need = (2 * n - w) / 2;  // full-width characters that fill the line
        const int last = taken + need - 1;
        if (last >= total) {
          // The word is taken, up to the unit the walk stops at. Only a second open mark stops
          // the walk inside a reading, and it opens one again, so the loop needs no more.
          w += 2 * (total - taken);
          if (end < 64) {
            i = base + end;
            return at;
          }
          inReading = reading >> 63 != 0;
          i = base + 64;
          break;
        }
        const int e = solid ? first + last : adds.Select(last);
        // A lone second half after the line's last character would join that line: the loop
        // takes it, as it takes what a kinsoku area lets hang.
        const char16_t after = text[base + e + 1];
        if (charclass::MayJoinFullLine(after) &&
            (charclass::IsLowSurrogate(after) ||
             (kinsoku && (charclass::IsHanging(after) || after == u'\n')))) {
          w += 2 * (need - 1);
          i = base + e;
          return at;
        }
        ++count;
        lineBegin = base + e + 1;
        if (lineStart) lineStart->Set(count, lineBegin);
        w = 0;
        taken = last + 1;
        left = ~((2ull << e) - 1);  // none left when e is 63
      }
      if (i >= length) return at;
    }
  };
  // A line that starts half-width is mostly so: the walk would stop at once.
  const auto walkFromLineStart = [&] {
    if (!walks || hidden || i >= length || text[i] < 0x80) return;
    const Place walked = walk({i, w, count, lineBegin});
    i = walked.i;
    w = walked.w;
    count = walked.count;
    lineBegin = walked.lineBegin;
  };
  walkFromLineStart();

  while (i < length) {
    if constexpr (kWide) {
      // A wide step may read text[length], the readable unit after the text.
      if (!hidden) {
        // Full-width characters that leave the line short of full: each would only add 2. In
        // type 2 the bars and the readings amid them take no room either.
        for (;;) {
          const int room = (2 * n - 2 - w) / 2;
          if (room <= 0) break;
          const auto ahead = static_cast<std::size_t>(length - i);
          const std::size_t limit = std::min(ahead, static_cast<std::size_t>(room));
          const std::size_t k = BackOffPair(text + i, scan.Take<true>(text + i, limit, ahead + 1));
          i += static_cast<int>(k);
          w += 2 * static_cast<int>(k);
          baseLength += static_cast<int>(k);
          if (!aozora || i >= length) break;
          if (text[i] == kAozoraBar) {
            ++i;
            continue;
          }
          if (text[i] != kAozoraReadingOpen || w == 0) break;
          ++i;
          const auto rest = static_cast<std::size_t>(length - i);
          const std::size_t r = BackOffPair(text + i, scan.Take<false>(text + i, rest, rest + 1));
          i += static_cast<int>(r);
          baseLength += static_cast<int>(r);
          if (i >= length || text[i] != kAozoraReadingClose) {
            hidden = true;
            break;
          }
          ++i;
        }
      } else {
        // A reading takes no room: it ends only at markup, line feeds included.
        const auto left = static_cast<std::size_t>(length - i);
        const std::size_t k = BackOffPair(text + i, scan.Take<false>(text + i, left, left + 1));
        i += static_cast<int>(k);
        if (aozora && w == 0) {
          lineBegin += static_cast<int>(k);
          if (lineStart && k > 0) lineStart->Set(count, lineBegin);
        } else {
          baseLength += static_cast<int>(k);
        }
      }
      if (i >= length) break;
    }
    const char16_t ch = text[i];
    bool skipWidth = false;

    if (tanzaku) {
      if (ch == kBaseOpen) {
        openBase = true;
        baseStart = i;
        baseLength = 0;
        ++i;
        continue;
      }
      if (ch == kBaseClose) {
        openBase = false;
        hidden = true;
        ++i;
        continue;
      }
      if (ch == kReadingOpen) {
        hidden = true;
        ++i;
        continue;
      }
      if (ch == kReadingClose) {
        hidden = false;
        ++i;
        skipWidth = true;  // the full-line test still runs after a reading
      }
    } else if (aozora) {
      // A display line never begins with a reading or its marks: its start moves over them.
      if (w == 0 && (hidden || ch == kAozoraReadingClose || ch == kAozoraReadingOpen)) {
        ++lineBegin;
        if (lineStart) lineStart->Set(count, lineBegin);
        ++i;
        if (ch == kAozoraReadingClose) hidden = false;
        if (ch == kAozoraReadingOpen) hidden = true;
        continue;
      }
      if (ch == kAozoraReadingClose) {
        hidden = false;
        ++i;
        continue;
      }
      if (ch == kAozoraBar) {
        ++i;
        continue;
      }
      if (ch == kAozoraReadingOpen) {
        hidden = true;
        ++i;
        continue;
      }
    }

    if (!skipWidth) {
      ++i;
      if (charclass::IsLowSurrogate(text[i])) ++i;  // a pair is never split between lines
      ++baseLength;
      if (hidden) continue;
      w += charclass::Width(ch);
    }

    if (w + 1 < 2 * n) {
      if (ch != u'\n') continue;
    } else {
      // The line is full: text[i] is readable even at the end, where the second appended
      // line feed stands.
      const char16_t next = text[i];
      if (hanging.Joins(next)) continue;
      if (tanzaku && openBase) {
        if (next == kBaseClose) continue;
        // A base shorter than a line moves to the next line whole. It always starts inside
        // the current line then, so going back cannot repeat this line.
        if (baseLength < n && baseStart > lineBegin) i = baseStart;
      }
    }

    ++count;
    if (lineStart) lineStart->Set(count, i);
    lineBegin = i;
    w = 0;
    hanging.NewLine();
    if constexpr (kWide) walkFromLineStart();
  }
  return count;
}

template <bool kWide>
int Pass(const char16_t* text, const int length, const Rules& rules, LineStarts* lineStart,
         aozora::LineData* aozoraData) {
  if (rules.nDocType == notation::kAozoraAnnotated)
    return aozora::RunPass(text, length, rules, lineStart, aozoraData);
  return PlainPass<kWide>(text, length, rules, lineStart);
}

}  // namespace

int RunPass(const char16_t* text, const int length, const Rules& rules, int* lineStart,
            aozora::LineData* aozoraData) {
  if (!lineStart) return Pass<true>(text, length, rules, nullptr, aozoraData);
  LineStarts block(lineStart);
  return Pass<true>(text, length, rules, &block, aozoraData);
}

int RunPass(const char16_t* text, const int length, const Rules& rules, LineStarts& lineStart,
            aozora::LineData* aozoraData) {
  return Pass<true>(text, length, rules, &lineStart, aozoraData);
}

int RunPassByCharacter(const char16_t* text, const int length, const Rules& rules,
                       LineStarts& lineStart) {
  return Pass<false>(text, length, rules, &lineStart, nullptr);
}

}  // namespace linelayout
