#pragma once
// The whole line table of a book, laid out on a thread of its own while the page shown first is
// already drawn from a part laid out at once; the user-interface thread takes the table over.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "layout/AozoraLayout.h"
#include "layout/LineLayout.h"

// A line table as the layout gives it: `count` display lines, their starts in lineStart (room
// for count + 1 + the spare entries a view keeps); lineStart is empty when memory ran out.
struct LineTable {
  std::unique_ptr<int[]> lineStart;
  int count = 0;
  aozora::LineData aozora;  // document type 3 only
};

// The table of text[0 .. length-1] (as linelayout::RunPass takes it) under `rules`, with
// `spare` entries after the end mark.
LineTable LayOutLineTable(const char16_t* text, int length, const linelayout::Rules& rules,
                          int spare);

class BackgroundLayout {
 public:
  // Starts laying out the text; it must stay as it is until Take returns or this object goes.
  BackgroundLayout(const char16_t* text, int length, const linelayout::Rules& rules, int spare);
  // Makes a thread that first makes the text (reads and decodes it, say) and then lays it
  // out; a text without data is a failure, and gives a table without lines. With `waitForStart`
  // the thread begins at Start (or when the table is waited for), so that its reading does not
  // slow what comes first.
  using TextSource = std::function<std::u16string_view()>;
  BackgroundLayout(TextSource source, const linelayout::Rules& rules, int spare,
                   bool waitForStart = false);
  // A thread made to wait for it begins.
  void Start();
  // Waits for the thread, unless the table was abandoned: the text is never read after it.
  ~BackgroundLayout();
  BackgroundLayout(const BackgroundLayout&) = delete;
  BackgroundLayout& operator=(const BackgroundLayout&) = delete;

  const linelayout::Rules& Rules() const { return m_rules; }
  // The table is done: Take would not wait.
  bool Ready() const;
  // Waits for the table and hands it over; once only.
  LineTable Take();
  // The table is no longer wanted and nothing waits for it: the thread ends on its own, and
  // keeps `text`, the block it reads, until then.
  void Abandon(std::unique_ptr<char16_t[]> text);

  // Tests: while held, a layout starts only when it is waited for, so that everything a test
  // does before that meets the table unfinished.
  static void HoldStartsForTesting(bool hold);

 private:
  // What the thread shares with the object, which may go before it.
  struct State {
    LineTable table;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable released;
    bool bReleased = true;
    std::unique_ptr<char16_t[]> keptText;
  };
  static void Run(State& state, const TextSource& source, const linelayout::Rules& rules,
                  int spare);
  void Release();
  void Join();

  linelayout::Rules m_rules;
  std::shared_ptr<State> m_pState;
  std::thread m_thread;
};
