#pragma once
// JIS X 0213 (both planes) to Unicode, as glibc's EUC-JISX0213 converter maps it.
#include <string>

namespace platform {

// The code points of plane 1 or 2, row and cell 1..94: one, or two for a base and a combining
// mark; empty when the cell holds no character or the numbers are out of range.
std::u32string JisX0213ToUnicode(int plane, int row, int cell);

}  // namespace platform
