#pragma once
// What the line walk knows of each unit of a stretch of text, a bit per unit in words of 64
// (bit j for the unit j places on): a full-width character that only takes room, a reading's
// open and close marks, and any other unit the character loop must see (half-width characters,
// line feeds, surrogates). The Aozora bar is none of them: it takes no room and changes nothing.
#include <cstdint>

namespace linelayout {

struct UnitWord {
  std::uint64_t full = 0;
  std::uint64_t open = 0;
  std::uint64_t close = 0;
  std::uint64_t other = 0;
  bool operator==(const UnitWord&) const = default;
};

// Ways of classifying units, which all give the same words; a walk takes the widest the
// processor has.
enum class Classifier { kScalar, kSse2, kAvx2, kAvx512 };
bool Supported(Classifier way);

// The word of p[0 .. units-1], with or without the Aozora marks; a word's units past `units`
// are others.
UnitWord ClassifyUnits(const char16_t* p, int units, bool aozora, Classifier way);

// A block of words the walk reclassifies when it moves past it.
class UnitMasks {
 public:
  static constexpr int kWords = 64;

  UnitMasks();

  // Whether the word holding unit `at` is classified.
  bool Covers(const int at) const { return at >= m_from && (at - m_from) >> 6 < kWords; }
  // Classifies text[from ..] as far as the block reaches; units at `length` and past it are
  // others, so a walk stops there.
  void Classify(const char16_t* text, int from, int length, bool aozora);
  // Where the word holding unit `at` starts, and the word.
  int WordStart(const int at) const { return m_from + ((at - m_from) & ~63); }
  const UnitWord& Word(const int at) const { return m_word[(at - m_from) >> 6]; }

 private:
  Classifier m_way;
  int m_from = -kWords * 64;  // nothing classified yet
  UnitWord m_word[kWords];
};

}  // namespace linelayout
