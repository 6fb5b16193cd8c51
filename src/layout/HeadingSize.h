#pragma once
// The sizes type 3 draws its headings at: 大見出し at one and a half times the body size and
// 中見出し at one and a quarter, where the line pitch gives the room; 小見出し at the body size.
// A larger heading grows from its line's far side into the spacing before the line, and keeps
// beside it the room its readings and marks take, so it never reaches a neighbouring line.

namespace aozora {

// The size of heading text of `level` (1 大, 2 中, 3 小) in a line of body size `fontSize`,
// `pitch` apart from the next, with readings `rubyRoom` (gap plus ruby size) beside it.
inline int HeadingSize(int level, int fontSize, int pitch, int rubyRoom) {
  const int wanted = level == 1 ? fontSize * 3 / 2 : level == 2 ? fontSize * 5 / 4 : fontSize;
  const int room = pitch - rubyRoom;
  return wanted < room ? (wanted > fontSize ? wanted : fontSize)
                       : (room > fontSize ? room : fontSize);
}

}  // namespace aozora
