#pragma once
// The sizes of N段階大きな文字 and N段階小さな文字: each step is a fixed ratio larger or smaller
// than the one before, so that one step reads as one step at any body size.

namespace aozora {

// Steps beyond this either way are set at this many: the text stays legible and the line
// within reason.
inline constexpr int kMaxSizeSteps = 4;

// The size of text `steps` steps from a body of `fontSize` (larger for steps above 0), at
// least 1; a step is a ratio of 6 to 5.
inline int StepSize(int fontSize, int steps) {
  if (steps > kMaxSizeSteps) steps = kMaxSizeSteps;
  if (steps < -kMaxSizeSteps) steps = -kMaxSizeSteps;
  long long size = static_cast<long long>(fontSize) * 1000;
  for (int k = 0; k < steps; ++k) size = size * 6 / 5;
  for (int k = 0; k > steps; --k) size = size * 5 / 6;
  const long long rounded = (size + 500) / 1000;
  return rounded < 1 ? 1 : static_cast<int>(rounded);
}

}  // namespace aozora
