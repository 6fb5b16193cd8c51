#pragma once
// The framework's small integer types: results and flags are 32-bit integers.
#include <cstdint>

using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
using UINT = std::uint32_t;
