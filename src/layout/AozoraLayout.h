#pragma once
// The display lines of document type 3, Aozora Bunko text read with its annotations. It breaks
// lines as type 2 does, and besides the line-start table it gives what the views and the
// laid-out lines (LaidLine.h) need per display line. The text buffer is never changed: every
// position below is an index into it.
//
// Per display line (LineInfo, one per entry of the line-start table, same index):
// - indent: where the first drawn character stands, in half-width units from the line's start
//   edge. A start-aligned line is indented by its 字下げ; an end-aligned line (地付き,
//   地からN字上げ) by what its characters leave, so the renderer never needs the alignment to place
//   it.
// - kPageBreakBefore: a page ends before this line (改ページ, 改丁, 改段, 改見開き); never on line
// 0.
// - kEndAligned: the line was set against the far end (its indent already says where).
// - heading: 0, or the level (1 大, 2 中, 3 小) of the heading text the line holds; which
//   characters are heading text is the text range of its Heading.
// Annotations (every ［＃…］ that closes on its line) take no room and are never drawn; a
// source line that holds only annotations, and the legend, give no display line: they stay
// inside the range of the display line before them, after its line end, so a display line's
// drawn part ends at its first line end (DrawnEnd). A lone CR ends a source line as a line feed
// does. A 外字 note ※［＃…］ is one cell, the ※'s
// (AozoraNotation.h resolves the character).
#include <string>
#include <vector>

#include "layout/AozoraNotation.h"
#include "layout/LineLayout.h"

namespace aozora {

struct LineInfo {
  // kPicture: the line shows a picture, on a page of its own.
  enum Flags : unsigned char { kPageBreakBefore = 1, kEndAligned = 2, kPicture = 4 };
  int indent = 0;
  unsigned char flags = 0;
  unsigned char heading = 0;
  // 行取り: the blank display lines laid out before this one, whose room its larger text takes.
  unsigned char slotsBefore = 0;
  bool operator==(const LineInfo&) const = default;
};

struct Heading {
  int level = 0;  // 1 大見出し, 2 中見出し, 3 小見出し
  int line = 0;   // the display line where its text starts
  int begin = 0;  // its text in the buffer, markup included: text[begin .. end-1]
  int end = 0;
  std::u16string text;  // as drawn: readings and annotations left out
  bool window = false;  // 窓見出し: drawn in a box
};

// Text that an emphasis mark, a side line or bold is on: text[begin .. end-1], markup included.
// Styles that start and end run over line and page breaks.
struct Styled {
  int begin = 0;
  int end = 0;
  Style style = kNoStyle;
  Side side = Side::kRight;  // of marks and lines
  signed char steps = 0;  // kLarger, kSmaller: the size's steps
  bool operator==(const Styled&) const = default;
};

struct LineData {
  std::vector<LineInfo> lines;
  std::vector<Heading> headings;
  std::vector<Styled> styled;  // in the order they close
  // With the automatic 縦中横 in vertical writing: where each run of exactly two half-width
  // digits starts, ascending. Each is upright as a kUpright Styled of its two digits would be.
  std::vector<int> uprightDigits;
  // ページの左右中央: each run of display lines [begin, end) that stands in the middle of its
  // page across, from the annotation to the next page break, ascending.
  std::vector<Range> centred;
};

// How many display lines from `line` on, at most `limit`, stand in the middle of their page.
int CentredLinesFrom(const LineData& data, int line, int limit);

// The end of the drawn part of the display line text[begin .. end-1]: one past its first line
// end (a line feed or a lone CR), or `end`.
inline int DrawnEnd(const char16_t* text, int begin, int end) {
  const int lineEnd = LineEndFrom(text, begin, end);
  return lineEnd < 0 ? end : lineEnd + 1;
}

// As linelayout::RunPass, for document type 3; `data`, when not null, receives the per-line
// data (cleared first).
int RunPass(const char16_t* text, int length, const linelayout::Rules& rules,
            linelayout::LineStarts* lineStart, LineData* data);

}  // namespace aozora
