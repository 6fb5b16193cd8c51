/*
 * Moves the line starts into a larger block when the current one is full; one refused allocation
 * makes every later Reserve and Release fail.
 */
#include "layout/LineStarts.h"

#include <algorithm>
#include <cstring>

#include "platform/Memory.h"

namespace linelayout {

bool LineStarts::Reserve(const std::size_t count) {
  if (m_failed) return false;
  if (count <= m_capacity) return true;
  std::unique_ptr<int[]> block = platform::TryAllocateArray<int>(count);
  if (!block) {
    m_failed = true;
    return false;
  }
  if (m_size > 0) std::memcpy(block.get(), m_p, m_size * sizeof(int));
  // This frees any block owned before, so the copy out of m_p has to come first.
  m_owned = std::move(block);
  m_p = m_owned.get();
  m_capacity = count;
  return true;
}

bool LineStarts::Grow() {
  // Doubling keeps the copies to about one table's worth over the whole pass.
  const std::size_t wanted = std::max<std::size_t>(2 * m_capacity, 64);
  // Doubling a capacity above half the size_t range wraps to a smaller number, which this
  // comparison refuses.
  return wanted > m_capacity && Reserve(wanted);
}

std::unique_ptr<int[]> LineStarts::Release() {
  if (m_failed) return nullptr;
  m_p = nullptr;
  m_size = m_capacity = 0;
  return std::move(m_owned);
}

}  // namespace linelayout
