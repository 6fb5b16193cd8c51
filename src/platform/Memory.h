#pragma once
// Heap blocks whose exhaustion the reader handles itself. Tests can cap them to reach the
// out-of-memory paths.
#include <cstddef>
#include <memory>
#include <new>

namespace platform {

// 0 means no cap. A block larger than the cap fails as an exhausted heap would.
void SetAllocationLimitForTesting(std::size_t bytes);
std::size_t AllocationLimit();

// An uninitialised array, or null when the memory cannot be had.
template <class T>
std::unique_ptr<T[]> TryAllocateArray(std::size_t count) {
  const std::size_t limit = AllocationLimit();
  if (count > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
  if (limit != 0 && count * sizeof(T) > limit) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

}  // namespace platform
