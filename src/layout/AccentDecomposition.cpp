/*
 * Recognises a bracketed block of accent spellings and turns each spelling into its letter,
 * reading the caller's text in place and keeping no state. A block is tested in two passes: the
 * first finds its close and rejects anything but Latin text, the second looks for a spelling that
 * composes. A search from inside a block walks back to the opening bracket, then applies that same
 * forward test.
 */
#include "layout/AccentDecomposition.h"

#include <string_view>

namespace aozora {
namespace {

struct Decomposition {
  std::u16string_view spelt;
  char16_t letter;
};

// Longer spellings first: ae& before a&.
constexpr Decomposition kTable[] = {
    {u"ae&", u'æ'}, {u"AE&", u'Æ'}, {u"oe&", u'œ'}, {u"OE&", u'Œ'},
    {u"!@", u'¡'},  {u"?@", u'¿'},  {u"s&", u'ß'},  {u"a&", u'å'},  {u"A&", u'Å'},
    {u"a'", u'á'},  {u"e'", u'é'},  {u"i'", u'í'},  {u"o'", u'ó'},  {u"u'", u'ú'},  {u"y'", u'ý'},
    {u"A'", u'Á'},  {u"E'", u'É'},  {u"I'", u'Í'},  {u"O'", u'Ó'},  {u"U'", u'Ú'},  {u"Y'", u'Ý'},
    {u"a`", u'à'},  {u"e`", u'è'},  {u"i`", u'ì'},  {u"o`", u'ò'},  {u"u`", u'ù'},
    {u"A`", u'À'},  {u"E`", u'È'},  {u"I`", u'Ì'},  {u"O`", u'Ò'},  {u"U`", u'Ù'},
    {u"a^", u'â'},  {u"e^", u'ê'},  {u"i^", u'î'},  {u"o^", u'ô'},  {u"u^", u'û'},
    {u"A^", u'Â'},  {u"E^", u'Ê'},  {u"I^", u'Î'},  {u"O^", u'Ô'},  {u"U^", u'Û'},
    {u"a:", u'ä'},  {u"e:", u'ë'},  {u"i:", u'ï'},  {u"o:", u'ö'},  {u"u:", u'ü'},  {u"y:", u'ÿ'},
    {u"A:", u'Ä'},  {u"E:", u'Ë'},  {u"I:", u'Ï'},  {u"O:", u'Ö'},  {u"U:", u'Ü'},  {u"Y:", u'Ÿ'},
    {u"a~", u'ã'},  {u"n~", u'ñ'},  {u"o~", u'õ'},  {u"A~", u'Ã'},  {u"N~", u'Ñ'},  {u"O~", u'Õ'},
    {u"c,", u'ç'},  {u"C,", u'Ç'},  {u"o/", u'ø'},  {u"O/", u'Ø'},
    {u"a_", u'ā'},  {u"e_", u'ē'},  {u"i_", u'ī'},  {u"o_", u'ō'},  {u"u_", u'ū'},
    {u"A_", u'Ā'},  {u"E_", u'Ē'},  {u"I_", u'Ī'},  {u"O_", u'Ō'},  {u"U_", u'Ū'},
};

bool IsLatinText(char16_t ch) { return ch >= 0x20 && ch <= 0x7E; }
bool IsLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

}  // namespace

Composed ComposeAt(const char16_t* text, const int k, const int close) {
  // k must be before close; ending the view there keeps a mark beyond the bracket from joining.
  const std::u16string_view rest(text + k, close - k);
  for (const Decomposition& d : kTable)
    if (rest.starts_with(d.spelt)) return {d.letter, static_cast<int>(d.spelt.size())};
  // The length is never 0, so a loop advancing by it always moves on.
  return {text[k], 1};
}

int AccentBlockEnd(const char16_t* text, const int pos, const int limit) {
  if (pos >= limit || text[pos] != kAccentOpen) return -1;
  bool letter = false;
  int k = pos + 1;
  // Up to 400 characters fit between the brackets: with pos 0, the close may be at 401 at the
  // latest.
  for (; k < limit && k - pos <= kMaxAccentBlock && text[k] != kAccentClose; ++k) {
    // Line ends and a nested opening bracket fail here too.
    if (!IsLatinText(text[k])) return -1;
    letter = letter || IsLetter(text[k]);
  }
  // 〔!@〕 is refused here: its spelling composes, but it holds no letter.
  if (k >= limit || text[k] != kAccentClose || !letter) return -1;
  for (int j = pos + 1; j < k;) {
    const Composed c = ComposeAt(text, j, k);
    // One composing spelling is enough: 〔cafe'〕 at 0 composes at 4 and gives 7, while 〔cafe〕 gives
    // -1.
    if (c.length > 1) return k + 1;
    j += c.length;
  }
  return -1;
}

int AccentBlockAround(const char16_t* text, const int lineStart, const int k, const int limit) {
  for (int j = k - 1; j >= lineStart && k - j <= kMaxAccentBlock; --j) {
    if (text[j] == kAccentOpen) {
      const int end = AccentBlockEnd(text, j, limit);
      return end > k ? end : -1;
    }
    // A closing bracket stops the walk, so a k past its block gets -1.
    if (!IsLatinText(text[j])) return -1;
  }
  return -1;
}

}  // namespace aozora
