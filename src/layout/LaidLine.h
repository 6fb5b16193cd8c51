#pragma once
// What a display line draws, as the layout pass of its notation reads it from the text: its
// body, its readings, and for type 3 the styles, headings, 割り注 parts and indent on it. The
// renderer draws from this alone and never reads markup. Lines are made on demand, a page's at a
// time, from the line table and type 3's per-line data: kept for a whole 50 MB book, a body and
// its units (some 18 bytes a character) would weigh nine times the text.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/SplitNote.h"
#include "platform/ImageDecoder.h"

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
  // What type 3 draws with one body unit (a UTF-16 unit of the body).
  struct Unit {
    int width = 0;  // its room in half-width units: a 縦中横 takes one cell, its first unit's
    signed char heading = -1;  // the level of the first heading it belongs to; -1 for none
    bool bold = false;         // heading text or 太字
    bool small = false;        // 小書き: drawn beside, its room left blank
    bool boxed = false;        // inside a 罫囲み on the line
    bool italic = false;       // 斜体
    signed char sizeSteps = 0;  // N段階大きな文字 (above 0) or 小さな文字 (below) it is in
    int upright = -1;    // in vertical writing, which 縦中横 it is set upright in; -1 for none
    int uprightEnd = 0;  // one past that 縦中横's last unit
  };
  // An emphasis mark, side line or small text on body unit `unit`.
  struct Mark {
    int unit = 0;
    aozora::Style style = aozora::kNoStyle;
    aozora::Side side = aozora::Side::kRight;
    bool operator==(const Mark&) const = default;
  };
  int docType = 0;
  std::u16string body;  // as drawn: markup left out, 外字 resolved, 割り注 parts blank
  std::vector<PlainReading> plainReadings;  // types 1 and 2
  // Type 3's readings: body[baseFirstUnit .. baseEndUnit-1] is the base.
  std::vector<aozora::DrawnLine::Reading> readings;

  // Type 3 only.
  int indent = 0;  // half-width units before the first drawn character
  bool pageBreakBefore = false;
  bool headingLine = false;  // heading text on the line is drawn at its heading's size
  int slotsBefore = 0;       // 行取り: blank line slots before it that its larger text stands in
  std::vector<Unit> units;   // one per body unit
  std::vector<Mark> marks;   // by unit, and on one unit in the order their styles closed
  std::vector<aozora::NotePart> notes;
  // A ここから罫囲み block: the line is inside one, and the box's side before or after the line
  // is drawn with it (its first and last lines; a page's first and last close it there too).
  enum BoxSides : unsigned char { kInBox = 1, kBoxOpens = 2, kBoxCloses = 4 };
  unsigned char box = 0;
  // A picture's line: it stands alone on its page, its caption beneath it.
  struct Picture {
    std::u16string name;  // the file in the book's archive
    int width = 0;        // its size in pixels, as the text gives it
    int height = 0;
    std::u16string caption;
    // Its pixels when the book's archive holds it whole; else a frame of its size stands in.
    std::shared_ptr<const platform::DecodedImage> image;
  };
  std::optional<Picture> picture;
  // The body is drawn in runs (bold, 縦中横 or heading text on it), not in one piece.
  bool drawnInRuns = false;

  // The level of unit k's heading, 0 outside one.
  int HeadingLevel(std::size_t k) const {
    return k < units.size() && units[k].heading > 0 ? units[k].heading : 0;
  }
};

// A text beside a laid-out line, and the body characters it stands by.
struct SideText {
  aozora::Side side = aozora::Side::kRight;
  std::u16string base;
  std::u16string text;
};
// The line's readings, left readings, notes and kanbun marks in their order on the line. A type 2
// reading's base is not known apart from the text before it: its base is empty.
std::vector<SideText> SideTexts(const LaidLine& line);

// Display line `nLine` as drawn, or nullopt when there is no such line (or no text).
std::optional<LaidLine> LayOutLine(const BookLines& book, int nLine);

// The body characters display line `nLine` draws, markup left out and 割り注 text in its place
// (empty for no such line).
std::u16string LineBody(const BookLines& book, int nLine);

}  // namespace layout
