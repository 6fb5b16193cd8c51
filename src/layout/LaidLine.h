#pragma once
// What a display line draws, as the layout pass of its notation reads it from the text: its
// body, its readings, and for type 3 the styles, headings, 割り注 parts and indent on it. The
// renderer draws from this alone and never reads markup. Lines are made on demand, a page's at a
// time, from the line table and type 3's per-line data: kept for a whole 50 MB book they would
// weigh many times the text.
#include <optional>
#include <string>
#include <vector>

#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/SplitNote.h"

namespace layout {

// Where the laid-out lines come from: the text, the line table and the layout pass's per-line
// data, all borrowed.
struct BookLines {
  const char16_t* text = nullptr;
  int textLength = 0;
  const int* lineStart = nullptr;  // lineCount + 1 entries
  int lineCount = 0;
  const aozora::LineData* aozora = nullptr;  // type 3's; null or empty for the others
  int docType = 0;
  bool vertical = false;  // type 3 sets 縦中横 and the long repeat marks only in vertical writing
};

struct LaidLine {
  // A reading of types 1 and 2, by half-width units of body from the line's start: centred on
  // body[baseLow .. baseHigh] (type 1), or ending where the base ends at baseHigh (type 2).
  struct PlainReading {
    int baseLow = 0;
    int baseHigh = 0;
    bool centred = false;
    std::u16string text;
  };
  int docType = 0;
  // The body as drawn, and for type 3 each unit's source index from the line's first character
  // and the readings over body units. Source indices are coordinates only, for the styles below.
  aozora::DrawnLine drawn;
  std::vector<PlainReading> plainReadings;

  // Type 3 only.
  int indent = 0;  // half-width units before the first drawn character
  bool pageBreakBefore = false;
  bool headingLine = false;  // heading text on the line is drawn at its heading's size
  // Styles that reach into the line, the automatic 縦中横 among them, in source indices from the
  // line's first character.
  std::vector<aozora::Styled> styled;
  std::vector<aozora::NotePart> notes;
  // Per body unit: the level of the first heading its character belongs to, -1 for none; empty
  // when no heading reaches the line.
  std::vector<signed char> unitHeading;
  // The body is drawn in runs (bold, 縦中横 or heading text on it), not in one piece.
  bool drawnInRuns = false;

  const std::u16string& Body() const { return drawn.body; }
  // The level of unit k's heading, 0 outside one; whether it is heading text at all.
  int HeadingLevel(std::size_t k) const {
    return k < unitHeading.size() && unitHeading[k] > 0 ? unitHeading[k] : 0;
  }
  bool InHeading(std::size_t k) const { return k < unitHeading.size() && unitHeading[k] >= 0; }
};

// Display line `nLine` as drawn, or nullopt when there is no such line (or no text).
std::optional<LaidLine> LayOutLine(const BookLines& book, int nLine);

// The body characters display line `nLine` draws, markup left out and 割り注 text in its place
// (empty for no such line).
std::u16string LineBody(const BookLines& book, int nLine);

}  // namespace layout
