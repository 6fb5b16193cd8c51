/*
 * Turns a plane, row and cell into text through one flat table, in which values from 0x110000 up
 * are indexes into a table of pairs.
 */
#include "platform/JisX0213.h"

#include <cstdint>

namespace platform {
namespace {
#include "platform/JisX0213Table.inc"
}  // namespace

std::u32string JisX0213ToUnicode(const int plane, const int row, const int cell) {
  if (plane < 1 || plane > 2 || row < 1 || row > 94 || cell < 1 || cell > 94) return {};
  // Plane 2, row 1, cell 1 gives index 8836.
  const std::uint32_t value = kCells[((plane - 1) * 94 + row - 1) * 94 + cell - 1];
  if (value == 0) return {};
  if (value < 0x110000) return std::u32string(1, char32_t(value));
  const auto& pair = kPairs[value - 0x110000];
  return std::u32string(pair, 2);
}

}  // namespace platform
