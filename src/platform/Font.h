#pragma once
// Placeholder until the drawing layer lands: a font slot that is always empty.
class CFont {
 public:
  CFont() = default;
};
