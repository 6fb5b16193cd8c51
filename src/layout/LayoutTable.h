#pragma once
// What each of the six page layouts means, one row per layout number: where text runs, how
// lines follow each other, how the fonts turn, and what a tap or a direction key does.
#include <array>

namespace layout {

// One screen pixel in each coordinate: x grows rightwards, y downwards.
struct Way {
  int dx, dy;
  constexpr bool AlongX() const { return dx != 0; }
  constexpr bool Backwards() const { return dx + dy < 0; }
};

// What a tap zone or a direction key does; the numbers are the zones' own.
enum Move { kNoMove = 0, kPageBack = 1, kLineBack = 2, kLineForward = 3, kPageForward = 4 };

struct KeyMoves {
  Move up, down, left, right;
};

struct LayoutRow {
  // Characters are drawn one by one, each turned by its glyph class, rather than as one run.
  bool vertical;
  // The way a line's characters advance, and the way each next line stands from the last.
  Way run;
  Way stack;
  // Lines start one line gap from the edge instead of at the line margin.
  bool startsAtLineGap;
  // Quarter turns counter-clockwise of the text; a vertical glyph adds its class's turns.
  int fontTurns;
  // Taps are told apart in quarters along this axis, counted from its far end when reversed.
  bool tapAlongX;
  bool tapReversed;
  KeyMoves keys;
};

inline constexpr int kLayoutCount = 6;
inline constexpr int kFirstVerticalLayout = 3;

// clang-format off
inline constexpr std::array<LayoutRow, kLayoutCount> kLayouts{{
  // vertical  run       stack     gap    turns  tap x  reversed  keys: up, down, left, right
  {false,      {1, 0},   {0, 1},   false, 0,     false, false,    {kLineBack, kLineForward, kPageBack, kPageForward}},  // across, lines down
  {false,      {0, -1},  {1, 0},   false, 1,     true,  false,    {kPageForward, kPageBack, kLineBack, kLineForward}},  // turned left
  {false,      {0, 1},   {-1, 0},  false, 3,     true,  true,     {kPageBack, kPageForward, kLineForward, kLineBack}},  // turned right
  {true,       {0, 1},   {-1, 0},  false, 0,     true,  true,     {kPageBack, kPageForward, kLineForward, kLineBack}},  // columns, right to left
  {true,       {1, 0},   {0, 1},   false, 1,     false, false,    {kLineBack, kLineForward, kPageBack, kPageForward}},  // columns turned left
  {true,       {-1, 0},  {0, -1},  true,  3,     false, true,     {kLineForward, kLineBack, kPageForward, kPageBack}},  // columns turned right
}};
// clang-format on

// The row of a layout number; stored records hold 0 to 5, and anything else reads as layout 0.
constexpr const LayoutRow& LayoutOf(int layout) {
  return kLayouts[layout >= 0 && layout < kLayoutCount ? layout : 0];
}

// A vertical layout's screen position, 0 to 2, as the glyph-by-glyph drawing takes it.
constexpr int ScreenPosition(int layout) { return layout - kFirstVerticalLayout; }

}  // namespace layout
