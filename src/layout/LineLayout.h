#pragma once
// Breaking a text buffer into display lines. One pass serves both counting and filling, so
// the two can never disagree.
#include <cstddef>

#include "layout/CharClass.h"
#include "layout/LineStarts.h"

namespace aozora {
struct LineData;
}

namespace linelayout {

inline constexpr int kMaxHanging = 8;

struct Rules {
  int nDocType = 0;       // notation::DocType
  int nCharsPerLine = 0;  // line capacity in full-width characters
  int nKinsokuArea = 0;   // non-zero lets hanging characters and one line feed join a full line
  // Hanging characters a full line takes at most: real text hangs a few, a crafted run of
  // millions would make one line of them.
  int nMaxHanging = kMaxHanging;
  // Vertical writing: type 3 draws ／″＼ as the two-cell repeat mark there, the ″ taking no room.
  bool bVertical = false;
  // Type 3 in vertical writing sets every run of exactly two half-width digits upright, as 縦中横.
  bool bAutoTateChuYoko = false;
  // Type 3: the body size and the sizes of 大見出し and 中見出し text (HeadingSize.h); a heading
  // line holds no more characters than fit at its size. 0: headings at the body size.
  int nFontSize = 0;
  int nHeadingSize[2] = {0, 0};
  // Type 3: from one line to the next, and the room readings take beside a line (gap plus ruby
  // size). A line whose largest text and its readings need more than a pitch takes blank line
  // slots before it, as many as it needs (行取り). 0 pitch: every line takes one slot. Without a
  // body size both are reckoned against a nominal body of 100.
  int nPitch = 0;
  int nRubyRoom = 0;
  bool operator==(const Rules&) const = default;
};

// What a full line takes after it while a kinsoku area is set: hanging characters, up to the
// most a line takes, and one line feed. Every layout pass breaks its full lines with this one
// rule, and the renderer's far edge is where the characters it let hang end.
class HangingRule {
 public:
  explicit HangingRule(const Rules& rules)
      : m_kinsoku(rules.nKinsokuArea != 0), m_maxHanging(rules.nMaxHanging) {}
  // Whether `next`, the character after a full line, joins that line.
  bool Joins(char16_t next) {
    if (!m_kinsoku) return false;
    if (charclass::IsHanging(next) && m_hung < m_maxHanging) {
      ++m_hung;
      return true;
    }
    if (next == u'\n') {
      // A line feed held once; the next one ends the line.
      m_heldLineFeed = !m_heldLineFeed;
      return m_heldLineFeed;
    }
    return false;
  }
  // A display line starts: it has taken nothing yet.
  void NewLine() {
    m_hung = 0;
    m_heldLineFeed = false;
  }

 private:
  bool m_kinsoku;
  int m_maxHanging;
  int m_hung = 0;
  bool m_heldLineFeed = false;
};

// Line-start entries to reserve before a pass over `length` characters: about what real text
// gives, so the table seldom grows. Without room on a line every character is a line of its own.
inline std::size_t EstimatedLines(int length, int charsPerLine) {
  const auto chars = static_cast<std::size_t>(length > 0 ? length : 0);
  if (charsPerLine < 1) return chars + 1;
  return chars / static_cast<std::size_t>(charsPerLine) + chars / 64 + 16;
}

// Runs the layout over text[0 .. length-1], which must end with a line feed and be followed
// by at least one more readable character. When `lineStart` is not null it receives the start
// of every display line, entry 0 included, and needs room for the returned count + 1 entries
// (the end mark is the caller's). Returns the number of display lines. For document type 3,
// `aozoraData`, when not null, receives the per-line data that AozoraLayout.h describes.
int RunPass(const char16_t* text, int length, const Rules& rules, int* lineStart,
            aozora::LineData* aozoraData = nullptr);
// As above, into a table that grows as lines come: count + 1 entries when it has not failed.
int RunPass(const char16_t* text, int length, const Rules& rules, LineStarts& lineStart,
            aozora::LineData* aozoraData = nullptr);
// Types 0 to 2 a character at a time, without the wide steps RunPass takes over runs that only
// count: the two must give the same table, which tests hold them to.
int RunPassByCharacter(const char16_t* text, int length, const Rules& rules, LineStarts& lineStart);

}  // namespace linelayout
