#pragma once
// 割り注: a note set in two half-size lines inside the body line. The note's characters on one
// display line (its part there) are split in two halves by count, the first half (the longer
// one when the count is odd) on the ruby side of the line's width. The layout pass and the laid-out
// line split with this one piece, so the room drawn is the room counted.
#include <string>
#include <vector>

#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/TextSize.h"

namespace aozora {

// The size a note's characters are drawn at: two of its lines fill the body's width.
inline int NoteSize(int fontSize) { return fontSize / 2; }

// The size of note text `steps` N段階大きな/小さな文字 steps from the note's own: half the body's
// size at those steps, rounded down, so that it never takes more than the room counted for it.
inline int NoteStepSize(int fontSize, int steps) {
  if (steps == 0) return NoteSize(fontSize);
  const int size = StepSize(fontSize * 1000, steps) / 2000;
  return size < 1 ? 1 : size;
}

// One part of a note, character by character.
class SplitNote {
 public:
  // Adds a character `width` half-width units wide at the note's size, `steps` sizes larger
  // (or smaller) than it; returns how much the part's room changed.
  int Add(int width, int steps = 0);
  // What adding such a character would change the room by.
  int Peek(int width, int steps = 0) const;
  void Clear() {
    m_sums.assign(1, 0);
    m_break = -1;
  }
  // ［＃改行］ in the note: the first half ends with the characters added so far (the first such
  // break only, and none before a character). Returns how much the part's room changed.
  int Break() {
    const int before = Room();
    if (m_break < 0 && Count() > 0) m_break = Count();
    return Room() - before;
  }
  int Count() const { return static_cast<int>(m_sums.size()) - 1; }
  // How many characters the first half holds.
  int FirstHalf() const { return m_break >= 0 ? m_break : (Count() + 1) / 2; }
  // The room the part takes along the line in the body's half-width units: the longer half,
  // whose characters are half as wide as the body's, rounded up.
  int Room() const;

 private:
  // A character's width in thousandths of a half-width unit at the note's size: sized text in
  // the ratio of its steps, reckoned on one nominal size so that the room is the same for the
  // layout pass, which may not know the body size, and the laid-out line.
  static int Thousandths(int width, int steps);

  std::vector<int> m_sums{0};  // widths summed: m_sums[k] is the first k characters'
  int m_break = -1;            // the first half's count where a ［＃改行］ ends it, or -1
};

// A note's part on a display line as drawn: where its room starts, in half-width units of the
// line's body with the parts taken out, the room it takes, and its two halves.
struct NotePart {
  int at = 0;
  int room = 0;
  std::u16string halves[2];
  // Each unit's N段階大きな/小さな文字 steps, one a unit of its half; empty where none is sized.
  std::vector<signed char> steps[2];
  bool operator==(const NotePart&) const = default;
};

// Takes the 割り注 text (the kSplitNote spans of `styled`) out of display line `line`, which
// starts at text[begin] (a ［＃改行］ in a part ends its first half there): each part becomes blanks as wide as its room, with no source
// (begin + source is -1); a reading whose base ends inside a part is dropped, one after it moves
// with the room.
std::vector<NotePart> TakeNotes(DrawnLine& line, const char16_t* text, int begin,
                                const std::vector<Styled>& styled);

// Whether text[from .. to-1] holds ［＃改行］.
bool HoldsLineBreak(const char16_t* text, int from, int to);

}  // namespace aozora
