#pragma once
// Finding a text in a book and the display line that holds a place: what find and jump need,
// knowing nothing of the page view.
#include <string>

#include "layout/LaidLine.h"

namespace layout {

// The display line of `lineStart` (lineCount entries, ascending) that holds text index k: the
// last line for an index past them, 0 for one before them or an empty table; of a line with
// blank slots before it (which start where it does), the first slot.
int LineHolding(const int* lineStart, int lineCount, int k);

// Where a search for s from text index k first matches, as the notation `docType` draws the
// text: type 3 searches each source line as drawn (markup, readings and the legend left out, a
// 外字 as its character); the others search the text as it is. -1 when nothing matches; else
// `next` gets the index the next search starts at.
int FindInText(const char16_t* text, int length, int docType, const std::u16string& s, int k,
               int* next);

// The first display line from the one holding k whose readings hold s, before line `before`; a
// line holding k past its start is passed over, as its readings were searched already. -1 when
// there is none, and always for plain text, which has no readings.
int LineWithReading(const BookLines& book, const std::u16string& s, int k, int before);

}  // namespace layout
