#pragma once
// Breaking a text buffer into display lines. One pass serves both counting and filling, so
// the two can never disagree.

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
  // Type 3: the body size and the sizes of 大見出し and 中見出し text (HeadingSize.h); a heading
  // line holds no more characters than fit at its size. 0: headings at the body size.
  int nFontSize = 0;
  int nHeadingSize[2] = {0, 0};
};

// Runs the layout over text[0 .. length-1], which must end with a line feed and be followed
// by at least one more readable character. When `lineStart` is not null it receives the start
// of every display line, entry 0 included, and needs room for the returned count + 1 entries
// (the end mark is the caller's). Returns the number of display lines. For document type 3,
// `aozoraData`, when not null, receives the per-line data that AozoraLayout.h describes.
int RunPass(const char16_t* text, int length, const Rules& rules, int* lineStart,
            aozora::LineData* aozoraData = nullptr);

}  // namespace linelayout
