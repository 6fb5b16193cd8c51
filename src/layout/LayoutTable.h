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

inline constexpr std::array<LayoutRow, kLayoutCount> kLayouts{{
    // Across the screen, lines from the top down.
    {false,
     {1, 0},
     {0, 1},
     false,
     0,
     false,
     false,
     {kLineBack, kLineForward, kPageBack, kPageForward}},
    // Turned a quarter left: lines run upwards, from the left edge on.
    {false,
     {0, -1},
     {1, 0},
     false,
     1,
     true,
     false,
     {kPageForward, kPageBack, kLineBack, kLineForward}},
    // Turned a quarter right: lines run downwards, from the right edge on.
    {false,
     {0, 1},
     {-1, 0},
     false,
     3,
     true,
     true,
     {kPageBack, kPageForward, kLineForward, kLineBack}},
    // Upright columns from right to left.
    {true,
     {0, 1},
     {-1, 0},
     false,
     0,
     true,
     true,
     {kPageBack, kPageForward, kLineForward, kLineBack}},
    // Columns turned a quarter left: they run rightwards, from the top down.
    {true,
     {1, 0},
     {0, 1},
     false,
     1,
     false,
     false,
     {kLineBack, kLineForward, kPageBack, kPageForward}},
    // Columns turned a quarter right: they run leftwards, from the bottom up.
    {true,
     {-1, 0},
     {0, -1},
     true,
     3,
     false,
     true,
     {kLineForward, kLineBack, kPageForward, kPageBack}},
}};

// The row of a layout number; numbers outside 0 to 5 read as layout 0, as they always have.
constexpr const LayoutRow& LayoutOf(int layout) {
  return kLayouts[layout >= 0 && layout < kLayoutCount ? layout : 0];
}

// A vertical layout's screen position, 0 to 2, as the glyph-by-glyph drawing takes it.
constexpr int ScreenPosition(int layout) { return layout - kFirstVerticalLayout; }

}  // namespace layout
