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

// 行取り: the blank line slots a line takes before it when its largest text, `size` pixels, and
// the readings beside it need more room than its own slot gives (the room a heading is fitted
// to, or the body's size), so that its text never reaches the line before. Lines stay one
// `pitch` apart; a pitch of 0 takes no slots.
inline constexpr int kMaxSlotsBefore = 8;
inline int SlotsBefore(int size, int fontSize, int pitch, int rubyRoom) {
  if (pitch <= 0 || fontSize <= 0) return 0;
  const int own = pitch - rubyRoom > fontSize ? pitch - rubyRoom : fontSize;
  if (size <= own) return 0;
  const int slots = (size - own + pitch - 1) / pitch;
  return slots < kMaxSlotsBefore ? slots : kMaxSlotsBefore;
}

}  // namespace aozora
