#pragma once
// The line-start table a layout pass fills in one go: a block that grows as lines come, or the
// caller's own block when it already holds room for every entry. Growing never throws: a block
// the heap refuses leaves the table failed, later entries are dropped, and the caller treats the
// layout as out of memory.
#include <cstddef>
#include <memory>

namespace linelayout {

class LineStarts {
 public:
  LineStarts() = default;
  // Writes into `block`, which the caller has sized for every entry the pass makes.
  explicit LineStarts(int* block) : m_p(block), m_capacity(static_cast<std::size_t>(-1)) {}

  // Room for `count` entries; false when the heap refuses it.
  bool Reserve(std::size_t count);

  // Entry `line` becomes `start`; `line` is at most Size(), which appends.
  void Set(int line, int start) {
    const auto k = static_cast<std::size_t>(line);
    if (k < m_size) {
      m_p[k] = start;
    } else if (m_size < m_capacity || Grow()) {
      m_p[m_size++] = start;
    }
  }

  bool Failed() const { return m_failed; }
  std::size_t Size() const { return m_size; }
  const int* Data() const { return m_p; }
  // The grown block, at least Size() entries; null for a borrowed block or a failed table.
  std::unique_ptr<int[]> Release();

 private:
  bool Grow();

  std::unique_ptr<int[]> m_owned;
  int* m_p = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
  bool m_failed = false;
};

}  // namespace linelayout
