#pragma once
// Where the display lines of a page stand: slot i shows line m_nTopLine + i, one line pitch
// after the other from the edge where reading begins.
#include "layout/MakimonoViewBase.h"
#include "platform/Gdi.h"

// The origin handed to DrawLine for slot i, at window scale.
inline platform::CPoint LineSlotOrigin(const CMakimonoViewBase& view, int i) {
  const int w = view.m_cxClient;
  const int h = view.m_cyClient;
  const int g = view.m_nLineSpacing;
  const int s = view.m_nLineSpacing + view.m_nPitchFontSize;
  switch (view.m_nLayout) {
    case 1: return {g + i * s, h - 5};
    case 2:
    case 3: return {w - g - i * s, 5};
    case 5: return {w - g, h - g - i * s};
    default: return {5, g + i * s};  // 0 and 4
  }
}
