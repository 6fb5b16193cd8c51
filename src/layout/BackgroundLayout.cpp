#include "layout/BackgroundLayout.h"

#include <climits>
#include <new>
#include <system_error>

#include "layout/Notation.h"
#include "platform/Memory.h"

namespace {
std::atomic<bool> g_holdStarts{false};
}

LineTable LayOutLineTable(const char16_t* text, int length, const linelayout::Rules& rules,
                          int spare) {
  LineTable table;
  const int count = linelayout::RunPass(text, length, rules, nullptr);
  if (count > INT_MAX - 1 - spare) return table;
  table.lineStart = platform::TryAllocateArray<int>(static_cast<std::size_t>(count) + 1 + spare);
  if (!table.lineStart) return table;
  const bool annotated = rules.nDocType == notation::kAozoraAnnotated;
  table.count = linelayout::RunPass(text, length, rules, table.lineStart.get(),
                                    annotated ? &table.aozora : nullptr);
  return table;
}

bool SameLayoutRules(const linelayout::Rules& a, const linelayout::Rules& b) {
  return a.nDocType == b.nDocType && a.nCharsPerLine == b.nCharsPerLine &&
         a.nKinsokuArea == b.nKinsokuArea && a.nMaxHanging == b.nMaxHanging &&
         a.bVertical == b.bVertical;
}

BackgroundLayout::BackgroundLayout(const char16_t* text, int length, const linelayout::Rules& rules,
                                   int spare)
    : m_rules(rules), m_bReleased(!g_holdStarts.load()) {
  try {
    m_thread = std::thread([this, text, length, spare] { Run(text, length, spare); });
  } catch (const std::system_error&) {
    // No thread to be had: the table is laid out here and now, as it was before threads.
    m_bReleased = true;
    Run(text, length, spare);
  }
}

BackgroundLayout::~BackgroundLayout() { Join(); }

void BackgroundLayout::Run(const char16_t* text, int length, int spare) {
  {
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_bReleased; });
  }
  try {
    m_table = LayOutLineTable(text, length, m_rules, spare);
  } catch (const std::bad_alloc&) {
    m_table = LineTable{};  // taken over as a table that found no memory
  }
  m_bDone.store(true, std::memory_order_release);
}

void BackgroundLayout::Release() {
  {
    std::lock_guard lock(m_mutex);
    m_bReleased = true;
  }
  m_released.notify_one();
}

void BackgroundLayout::Join() {
  Release();
  if (m_thread.joinable()) m_thread.join();
}

LineTable BackgroundLayout::Take() {
  Join();
  return std::move(m_table);
}

void BackgroundLayout::HoldStartsForTesting(bool hold) { g_holdStarts.store(hold); }
