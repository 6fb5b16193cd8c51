/*
 * Keeps the one process-wide cap that TryAllocateArray reads before it allocates.
 */
#include "platform/Memory.h"

namespace platform {
namespace {
std::size_t g_limit = 0;
}

void SetAllocationLimitForTesting(std::size_t bytes) { g_limit = bytes; }
std::size_t AllocationLimit() { return g_limit; }

}  // namespace platform
