#include "layout/LineLayout.h"

#include "layout/AozoraLayout.h"
#include "layout/CharClass.h"
#include "layout/Notation.h"

namespace linelayout {
namespace {

int Pass(const char16_t* text, const int length, const Rules& rules, LineStarts* lineStart,
         aozora::LineData* aozoraData) {
  using namespace notation;
  if (rules.nDocType == kAozoraAnnotated)
    return aozora::RunPass(text, length, rules, lineStart, aozoraData);
  const int n = rules.nCharsPerLine;
  const bool tanzaku = rules.nDocType == kTanzakuFormat;
  const bool aozora = rules.nDocType == kAozoraBunko;

  int count = 0;
  int lineBegin = 0;  // where the current display line starts
  int w = 0;
  bool hidden = false;
  bool heldLineFeed = false;
  int hung = 0;  // hanging characters the full line has taken
  bool openBase = false;
  int baseStart = 0;
  int baseLength = 0;
  if (lineStart) lineStart->Set(0, 0);

  int i = 0;
  while (i < length) {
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
      if (rules.nKinsokuArea != 0) {
        if (charclass::IsHanging(next) && hung < rules.nMaxHanging) {
          ++hung;
          continue;
        }
        if (next == u'\n') {
          if (!heldLineFeed) {
            heldLineFeed = true;
            continue;
          }
          heldLineFeed = false;
        }
      }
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
    heldLineFeed = false;
    hung = 0;
  }
  return count;
}

}  // namespace

int RunPass(const char16_t* text, const int length, const Rules& rules, int* lineStart,
            aozora::LineData* aozoraData) {
  if (!lineStart) return Pass(text, length, rules, nullptr, aozoraData);
  LineStarts block(lineStart);
  return Pass(text, length, rules, &block, aozoraData);
}

int RunPass(const char16_t* text, const int length, const Rules& rules, LineStarts& lineStart,
            aozora::LineData* aozoraData) {
  return Pass(text, length, rules, &lineStart, aozoraData);
}

}  // namespace linelayout
