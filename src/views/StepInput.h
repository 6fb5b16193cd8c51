#pragma once
// Keys and taps as the steps of the page they ask for, in the layout shown.
#include "layout/LayoutTable.h"
#include "platform/Types.h"

namespace views {

// The step key `key` asks for in layout `layoutNumber`, with Shift down or not; kNoMove for a
// key that moves nothing (Escape among them: leaving is not a step).
layout::Move KeyStep(UINT key, bool shift, int layoutNumber);

// The step a tap at (x, y) on a page of cx by cy asks for: the layout tells the page apart in
// quarters along one axis.
layout::Move TapStep(int x, int y, int cx, int cy, int layoutNumber);

// A tap held down: its step repeats while the button is, but only a line step does.
class HeldTap {
 public:
  void Press(layout::Move step) { m_step = step; }
  void Release() { m_step = layout::kNoMove; }
  layout::Move Held() const { return m_step; }
  // The step a repeat tick takes: kNoMove unless a line step is held.
  layout::Move Repeated() const {
    return m_step == layout::kLineBack || m_step == layout::kLineForward ? m_step : layout::kNoMove;
  }

 private:
  layout::Move m_step = layout::kNoMove;
};

}  // namespace views
