/*
 * Runs the line layout of a text on a worker thread and hands the finished table to its owner. The
 * worker waits on a condition variable until it is released, fetches the text from its source,
 * fills the table in the shared state and sets the done flag last. Waiting for the table releases
 * the worker first, so a held start cannot deadlock. Abandoning it leaves the shared state to the
 * worker alone.
 */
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
  const bool annotated = rules.nDocType == notation::kAozoraAnnotated;
  linelayout::LineStarts starts;
  if (!starts.Reserve(linelayout::EstimatedLines(length, rules.nCharsPerLine))) return table;
  int count = -1;
  try {
    count = linelayout::RunPass(text, length, rules, starts, annotated ? &table.aozora : nullptr);
  } catch (const std::bad_alloc&) {
    return LineTable{};  // type 3's per-line data found no room: as out of memory as the table
  }
  // Keeps count + 1 + spare within int: with spare 8 the largest count let through is 2147483638,
  // and the sum is then INT_MAX.
  if (count < 0 || count > INT_MAX - 1 - spare) return LineTable{};
  if (!starts.Reserve(static_cast<std::size_t>(count) + 1 + spare)) return LineTable{};
  table.lineStart = starts.Release();
  table.count = count;
  return table;
}

BackgroundLayout::BackgroundLayout(const char16_t* text, int length, const linelayout::Rules& rules,
                                   int spare)
    : BackgroundLayout(
          [text, length] { return std::u16string_view(text, static_cast<std::size_t>(length)); },
          rules, spare) {}

BackgroundLayout::BackgroundLayout(TextSource source, const linelayout::Rules& rules, int spare,
                                   bool waitForStart)
    : m_rules(rules), m_pState(std::make_shared<State>()) {
  m_pState->bReleased = !waitForStart && !g_holdStarts.load();
  try {
    // The lambda copies the shared pointer and its other arguments, so the thread needs nothing of
    // this object after a detach.
    m_thread = std::thread(
        [state = m_pState, source, rules, spare] { Run(*state, source, rules, spare); });
  } catch (const std::system_error&) {
    // No thread to be had: the table is laid out here and now, as it was before threads.
    m_pState->bReleased = true;
    Run(*m_pState, source, rules, spare);
  }
}

BackgroundLayout::~BackgroundLayout() { Join(); }

void BackgroundLayout::Run(State& state, const TextSource& source, const linelayout::Rules& rules,
                           int spare) {
  {
    std::unique_lock lock(state.mutex);
    // The predicate catches a release that came before this wait, whose notification would
    // otherwise be lost.
    state.released.wait(lock, [&state] { return state.bReleased; });
  }
  try {
    const std::u16string_view text = source();
    if (text.data())
      state.table = LayOutLineTable(text.data(), static_cast<int>(text.size()), rules, spare);
  } catch (const std::bad_alloc&) {
    state.table = LineTable{};  // taken over as a table that found no memory
  }
  // Pairs with the acquire load in Ready: whoever sees true also sees the finished table.
  state.done.store(true, std::memory_order_release);
}

bool BackgroundLayout::Ready() const { return m_pState->done.load(std::memory_order_acquire); }

void BackgroundLayout::Start() {
  if (!g_holdStarts.load()) Release();
}

void BackgroundLayout::Release() {
  {
    std::lock_guard lock(m_pState->mutex);
    m_pState->bReleased = true;
  }
  m_pState->released.notify_one();
}

void BackgroundLayout::Join() {
  Release();
  // Not joinable after an earlier join, a detach or the constructor's fallback, so the destructor
  // may follow Take or Abandon.
  if (m_thread.joinable()) m_thread.join();
}

LineTable BackgroundLayout::Take() {
  Join();
  return std::move(m_pState->table);
}

void BackgroundLayout::Abandon(std::unique_ptr<char16_t[]> text) {
  // Stored before the detach, while this object still holds the state; Run never touches it.
  m_pState->keptText = std::move(text);
  Release();
  // The thread holds the state, and with it the text, until it ends.
  if (m_thread.joinable()) m_thread.detach();
}

void BackgroundLayout::HoldStartsForTesting(bool hold) { g_holdStarts.store(hold); }
