#pragma once
// Aozora Bunko's accent decomposition: inside 〔…〕 Latin text spells its accented letters as a
// letter and a mark (e' é, a` à, o^ ô, u: ü, n~ ñ, c, ç, o/ ø, a_ ā, a& å, ae& æ, s& ß, !@ ¡). The
// text is read as the composed letters, the brackets left out.

namespace aozora {

inline constexpr char16_t kAccentOpen = u'〔';
inline constexpr char16_t kAccentClose = u'〕';
// The longest block read, so that a line of many 〔 is never walked more than this for each.
inline constexpr int kMaxAccentBlock = 400;

// One past the 〕 of the accent block that starts at text[pos] (a 〔), or -1 when it is not one:
// the block closes on its line within a few hundred characters, holds only half-width Latin
// text, and composes at least one letter. Anything else in 〔〕 is a bracket as written.
int AccentBlockEnd(const char16_t* text, int pos, int limit);

// The letter that text[k] starts inside a block whose 〕 is text[close], and how many
// characters it takes: a letter and its mark compose, anything else stands for itself.
struct Composed {
  char16_t ch = 0;
  int length = 1;
};
Composed ComposeAt(const char16_t* text, int k, int close);

// Where the accent block that holds text[k] (past its 〔) ends, one past its 〕, or -1: the
// block's 〔 is looked for back to `lineStart`.
int AccentBlockAround(const char16_t* text, int lineStart, int k, int limit);

}  // namespace aozora
