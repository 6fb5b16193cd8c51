/*
 * Reads a script line by line and carries out each command on the main window through the headless
 * host. Run takes a line from NextLine, looks its name up in the Commands table, gathers the
 * dialog lines that follow if the command takes answers, and lets Execute call the handler.
 * Handlers print to m_out and report failure through `error`, which Run writes to m_err with the
 * line number before it stops. The host idles after each command, so the next one finds posted
 * messages handled and the page painted.
 */
#include "host/headless/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "app/BookmarkCommand.h"
#include "host/headless/DialogAnswer.h"
#include "platform/FrameWnd.h"
#include "platform/PngWriter.h"
#include "platform/Utf.h"
#include "platform/WinApp.h"
#include "resources/CommandTable.h"
#include "views/MakimonoViewBase.h"

namespace headless {
namespace {

// The message in Size spells this number out, so the two change together.
constexpr int kMaxSide = 16384;
// No real script line comes near this; past it the input is not a script (say /dev/zero).
constexpr std::size_t kMaxLineLength = 64 * 1024;

// Takes the whole text or nothing: an empty text, "12a", "+5" or a number with a blank beside it
// fails. Both bounds are allowed values, and `*value` is written only on success.
bool ParseInt(const std::string& text, long long low, long long high, long long* value) {
  long long v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < low || v > high) return false;
  *value = v;
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A key name of the script: a named key, one letter, or a code such as 0xBB.
std::optional<UINT> KeyCode(const std::string& name) {
  static const std::pair<const char*, UINT> kNamed[] = {
      {"Enter", VK_RETURN},  {"Space", VK_SPACE},   {"PageUp", VK_PRIOR},
      {"PageDown", VK_NEXT}, {"Escape", VK_ESCAPE}, {"Up", VK_UP},
      {"Down", VK_DOWN},     {"Left", VK_LEFT},     {"Right", VK_RIGHT}};
  for (const auto& [keyName, code] : kNamed)
    if (name == keyName) return code;
  // Letters give the code of their capital, so "a" and "A" are both 0x41; Shift has to be named as
  // a word of its own.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return UINT(std::toupper(static_cast<unsigned char>(name[0])));
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned code = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data() + 2, end, code, 16);
    // The code must use up the text and fit a byte other than 0: 0xBB gives 187, while 0x0, 0x1BB
    // and 0xBG are refused.
    if (ec == std::errc() && ptr == end && code > 0 && code < 0x100) return code;
  }
  return std::nullopt;
}

// The pointer leads into the static table and stays valid. Null for an unknown name is passed on
// to Execute, which turns it into the script error.
const ScriptRunner::Command* CommandNamed(std::string_view name) {
  for (const ScriptRunner::Command& command : ScriptRunner::Commands())
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

ScriptRunner::ScriptRunner(HeadlessHost& host, std::ostream& out, std::ostream& err)
    : m_host(host), m_out(out), m_err(err) {}

CFrameWnd* ScriptRunner::Frame() const {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

// Null when the window is closed or its active view is of another kind. Looked up afresh on each
// call, since a command or a timer may close the window.
CMakimonoViewBase* ScriptRunner::View() const {
  CFrameWnd* frame = Frame();
  return frame ? dynamic_cast<CMakimonoViewBase*>(frame->GetActiveView()) : nullptr;
}

std::optional<ScriptRunner::Line> ScriptRunner::NextLine(std::istream& script) {
  // The line Run read too far while looking for dialog answers comes back first, with the number
  // it had.
  if (m_pushedBack) return std::exchange(m_pushedBack, std::nullopt);
  std::string text;
  while (ReadLine(script, &text)) {
    // Lets a script with CRLF line ends run the same as one with LF.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#') continue;
    const std::size_t end = text.find_first_of(" \t", start);
    Line line;
    // Blank and comment lines are counted too, so the number is the one an editor shows.
    line.number = m_nLineNumber;
    // For "  tap 10 20" start is 2 and end is 5, which gives the command "tap" and the rest "10
    // 20". Without a blank after the name, npos takes everything to the end of the line. Blanks
    // inside or at the end of the rest are kept, as a path may hold them.
    line.command = text.substr(start, end == std::string::npos ? end : end - start);
    if (end != std::string::npos) {
      const std::size_t restStart = text.find_first_not_of(" \t", end);
      if (restStart != std::string::npos) line.rest = text.substr(restStart);
    }
    return line;
  }
  return std::nullopt;
}

bool ScriptRunner::ReadLine(std::istream& script, std::string* text) {
  text->clear();
  // After a line too long nothing more is read, so its tail cannot be taken for a command.
  if (!m_strReadError.empty()) return false;
  // Characters are taken from the buffer directly, so the limit is checked at each one and an
  // endless line never piles up in memory.
  std::streambuf* input = script.rdbuf();
  using Traits = std::char_traits<char>;
  int c = input ? input->sbumpc() : Traits::eof();
  if (c == Traits::eof()) return false;
  // Counted once a first character is there: the end of input after a final newline is not a line,
  // but a last line without its newline is.
  ++m_nLineNumber;
  for (; c != Traits::eof() && c != '\n'; c = input->sbumpc()) {
    // A line of exactly 65536 bytes still passes; one byte more before the newline sets the error.
    if (text->size() == kMaxLineLength) {
      m_strReadError = "line longer than " + std::to_string(kMaxLineLength) + " bytes";
      text->clear();
      return false;
    }
    text->push_back(static_cast<char>(c));
  }
  return true;
}

// Returns 0 when the script ends, quits or is ended by a posted quit, and 2 at the first error. No
// command runs after a failed one.
int ScriptRunner::Run(std::istream& script) {
  while (!m_bQuit && !m_host.QuitPosted()) {
    std::optional<Line> line = NextLine(script);
    if (!line) break;
    const Command* command = CommandNamed(line->command);
    std::vector<Line> answers;
    if (command && command->takesAnswers) {
      // The answers have to be read before the command runs, because a modal dialog runs inside
      // the command and cannot wait for later script lines. The first line that is not a dialog
      // line is pushed back for the next round. On a pipe this means the command starts only when
      // the line after its answers, or the end of the input, has come.
      while (std::optional<Line> next = m_host.QuitPosted() ? std::nullopt : NextLine(script)) {
        if (next->command != "dialog") {
          m_pushedBack = std::move(next);
          break;
        }
        answers.push_back(std::move(*next));
      }
    }
    if (!m_strReadError.empty()) break;  // the command before a line too long is not run either
    // A close signal while the script was awaited ends it, even in the middle of a line.
    if (m_host.QuitPosted()) break;
    std::string error;
    const bool done = Execute(command, *line, answers, &error);
    // Whoever drives the reader through a pipe sees each command's output once it has run.
    m_out.flush();
    if (!done) {
      m_err << "script:" << line->number << ": " << error << "\n";
      return 2;
    }
    // Handles what the command posted and paints before the next line is read.
    m_host.Idle();
  }
  if (!m_strReadError.empty()) {
    m_err << "script:" << m_nLineNumber << ": " << m_strReadError << "\n";
    return 2;
  }
  return 0;
}

std::span<const ScriptRunner::Command> ScriptRunner::Commands() {
  // --help, the manual and the README list them in this order; a test holds the last two to it.
  static constexpr Command kCommands[] = {
      {"size", "W H", "the page's client area becomes W x H pixels", false, &ScriptRunner::Size},
      {"open", "PATH", "File-Open, the dialog answering PATH; open alone cancels it", false,
       &ScriptRunner::Open},
      {"command", "ID|NAME", "runs a command of the menus by its id (57601) or name", true,
       &ScriptRunner::RunCommand},
      {"dialog", "ok|cancel [ID=V ...]",
       "answers the next dialog that the command or key before it opens: sets controls by id, "
       "then presses OK or Cancel",
       false, &ScriptRunner::StrayDialog},
      // A key may be an accelerator, which runs a command as the menu does.
      {"key", "NAME [shift] [ctrl] [alt]",
       "key down and up, with those keys held: a named key (Enter, PageDown, ...), a letter, or "
       "a code such as 0xBB",
       true, &ScriptRunner::Key},
      {"tap", "X Y [MS]", "stylus down at (X, Y), held MS ms of timer time, then up", false,
       &ScriptRunner::Tap},
      {"wait", "MS", "lets MS ms of real time pass, the timers with it", false,
       &ScriptRunner::Wait},
      {"bar", "", "prints \"position: TEXT\" and \"title: TEXT\"", false, &ScriptRunner::Bar},
      {"messages", "", "prints each message box shown since the last call", false,
       &ScriptRunner::Messages},
      {"text", "", "prints the display lines of the page as drawn", false, &ScriptRunner::Text},
      {"readings", "", "prints each side text of the page with its line, side and base", false,
       &ScriptRunner::Readings},
      {"bookmark", "add|list|go N|delete N",
       "marks the place shown, lists the book's bookmarks, shows bookmark N or takes it out",
       false, &ScriptRunner::BookmarkCommand},
      {"shot", "FILE.png", "writes the page's client area as an 8-bit RGB PNG", false,
       &ScriptRunner::Shot},
      {"quit", "", "closes the main window as a user would", false, &ScriptRunner::Quit},
  };
  // The table is static, so the span and pointers into it hold for the whole run.
  return kCommands;
}

std::string ScriptRunner::Command::Synopsis() const {
  return std::string(name) + (arguments.empty() ? "" : " ") + std::string(arguments);
}

std::string ScriptRunner::CommandsHelp(std::size_t width) {
  // As the options are listed: the help in a column of its own, below a synopsis too long.
  constexpr std::size_t kIndent = 2, kHelpColumn = 22;
  std::string text;
  for (const Command& command : Commands()) {
    std::string line = std::string(kIndent, ' ') + command.Synopsis();
    // The help shares the line only if two blanks fit between them: "size W H" takes 10 columns
    // with its indent and stays, while the synopsis of key takes 31 and gets a line of its own.
    if (line.size() + 2 > kHelpColumn) {
      text += line + "\n";
      line.clear();
    }
    line.resize(kHelpColumn, ' ');
    bool started = false;  // whether `line` holds a word of the help yet
    for (const std::string& word : Words(std::string(command.help))) {
      // Wraps only when the line already holds a word, so one longer than the width is written
      // over the edge instead of producing empty lines for ever.
      if (started && line.size() + 1 + word.size() > width) {
        text += line + "\n";
        line.assign(kHelpColumn, ' ');
        started = false;
      }
      line += (started ? " " : "") + word;
      started = true;
    }
    text += line + "\n";
  }
  return text;
}

bool ScriptRunner::Execute(const Command* command, const Line& line,
                           const std::vector<Line>& answers, std::string* error) {
  // The handlers use Frame() and View() without a check of their own at the start, and rely on
  // this one. It comes before the name is looked at, so after the window closes even an unknown
  // command reports the closed window.
  if (!Frame() || !View()) {
    *error = "the main window is closed";
    return false;
  }
  if (!command) {
    *error = "unknown command: " + line.command;
    return false;
  }
  return (this->*command->run)(line.rest, answers, error);
}

bool ScriptRunner::Size(const std::string& rest, const std::vector<Line>&, std::string* error) {
  const auto words = Words(rest);
  long long cx = 0, cy = 0;
  if (words.size() != 2 || !ParseInt(words[0], 1, kMaxSide, &cx) ||
      !ParseInt(words[1], 1, kMaxSide, &cy)) {
    *error = "size needs a width and a height from 1 to 16384";
    return false;
  }
  Frame()->LayOut(int(cx), int(cy));
  return true;
}

bool ScriptRunner::Open(const std::string& rest, const std::vector<Line>&, std::string*) {
  // Set beforehand, because the file dialog asks for its answer while OnCommand is running.
  m_host.AnswerFileDialog(rest.empty() ? std::nullopt : std::optional(platform::Utf8ToUtf16(rest)));
  Frame()->OnCommand(resources::ID_FILE_OPEN);
  // Drops an answer no dialog took, so that it cannot reach a file dialog of a later command.
  m_host.AnswerFileDialog(std::nullopt);
  return true;
}

bool ScriptRunner::RunCommand(const std::string& rest, const std::vector<Line>& answers,
                              std::string* error) {
  long long id = 0;
  // A name is tried first and a number only if no name matches; 0 stands for no command, so the
  // number starts at 1.
  UINT nID = resources::CommandByName(rest);
  if (nID == 0 && ParseInt(rest, 1, 0xFFFF, &id)) nID = UINT(id);
  if (nID == 0) {
    *error = "unknown command name or id: " + rest;
    return false;
  }
  CFrameWnd* frame = Frame();
  return WithAnswers(
      answers, [&] { frame->OnCommand(nID); }, error);
}

// The answers a command or key takes are read with it; a dialog line on its own answers nothing.
bool ScriptRunner::StrayDialog(const std::string&, const std::vector<Line>&, std::string* error) {
  *error = "a dialog answer without a command before it";
  return false;
}

bool ScriptRunner::Key(const std::string& rest, const std::vector<Line>& answers,
                       std::string* error) {
  const auto words = Words(rest);
  const std::optional<UINT> code = words.empty() ? std::nullopt : KeyCode(words[0]);
  platform::KeyModifiers modifiers;
  bool known = code.has_value();
  for (std::size_t i = 1; known && i < words.size(); ++i) {
    bool* held = words[i] == "shift"  ? &modifiers.bShift
                 : words[i] == "ctrl" ? &modifiers.bCtrl
                 : words[i] == "alt"  ? &modifiers.bAlt
                                      : nullptr;
    // A word that is no modifier, or one given twice, ends the loop: "key a shift shift" is
    // refused at the second shift.
    known = held && !*held;
    if (held) *held = true;
  }
  if (!known) {
    *error = "key needs a key name and optionally shift, ctrl and alt, each once";
    return false;
  }
  CFrameWnd* frame = Frame();
  return WithAnswers(
      answers,
      [&] {
        // Shift goes two ways: with the key in `modifiers`, and in the host for code that asks
        // IsShiftDown while the key is handled. It is up again before the next command.
        m_host.SetShiftDown(modifiers.bShift);
        frame->DeliverKeyDown(*code, modifiers);
        m_host.SetShiftDown(false);
      },
      error);
}

bool ScriptRunner::Wait(const std::string& rest, const std::vector<Line>&, std::string* error) {
  long long ms = 0;
  // At most one day, 86400000 ms; 0 is allowed and returns without waiting.
  if (!ParseInt(rest, 0, 24LL * 3600 * 1000, &ms)) {
    *error = "wait needs the milliseconds to wait";
    return false;
  }
  m_host.RunFor(std::uint64_t(ms));
  return true;
}

bool ScriptRunner::Tap(const std::string& rest, const std::vector<Line>&, std::string* error) {
  const auto words = Words(rest);
  long long x = 0, y = 0, ms = 0;
  if (words.size() < 2 || words.size() > 3 || !ParseInt(words[0], INT32_MIN, INT32_MAX, &x) ||
      !ParseInt(words[1], INT32_MIN, INT32_MAX, &y) ||
      (words.size() == 3 && !ParseInt(words[2], 0, 24LL * 3600 * 1000, &ms))) {
    *error = "tap needs X Y and optionally the milliseconds it is held";
    return false;
  }
  // A tap outside the client area reaches some other window, never this one.
  const CMakimonoViewBase* view = View();
  // Such a tap counts as carried out. In a client area 240 wide, x = 239 is the last column that
  // is hit.
  if (x < 0 || y < 0 || x >= view->ClientWidth() || y >= view->ClientHeight()) return true;
  const platform::CPoint point{int(x), int(y)};
  Frame()->DeliverLButtonDown(point);
  // Messages and painting that the press caused are dealt with before the held time starts to run.
  m_host.Idle();
  // Virtual time only: a tap held for 1000 ms fires the timers due in that span without the script
  // waiting for it.
  m_host.AdvanceClock(std::uint64_t(ms));
  // The press or a timer during the hold may have closed the window, so the view is looked up
  // again before the release.
  if (View()) Frame()->DeliverLButtonUp(point);
  return true;
}

bool ScriptRunner::Bar(const std::string&, const std::vector<Line>&, std::string*) {
  // The line count is the whole book's: a script reads the same position however fast the
  // rest of the book was laid out.
  if (CMakimonoViewBase* page = View()) page->FinishLayout();
  m_out << "position: " << platform::Utf16ToUtf8(m_host.LinePosition()) << "\n"
        << "title: " << platform::Utf16ToUtf8(m_host.WindowTitle()) << "\n";
  return true;
}

bool ScriptRunner::Messages(const std::string&, const std::vector<Line>&, std::string*) {
  // Taking the messages empties the host's list, so each is printed once.
  for (const auto& message : m_host.TakeMessages())
    m_out << platform::Utf16ToUtf8(message.caption) << "\t" << platform::Utf16ToUtf8(message.text)
          << "\n";
  return true;
}

bool ScriptRunner::Text(const std::string&, const std::vector<Line>&, std::string*) {
  PrintPageText(*View());
  return true;
}

bool ScriptRunner::Readings(const std::string&, const std::vector<Line>&, std::string*) {
  const CMakimonoViewBase& view = *View();
  const auto [top, end] = PageLines(view);
  // `end` is one past the last line. A line with no layout to show is skipped, and the numbers
  // printed are those of the display lines, from 0.
  for (int i = top; i < end; ++i) {
    const std::optional<layout::LaidLine> line = view.LaidOutLine(i);
    if (!line) continue;
    for (const layout::SideText& side : layout::SideTexts(*line))
      m_out << i << "\t" << (side.side == aozora::Side::kLeft ? "left" : "right") << "\t"
            << platform::Utf16ToUtf8(side.base) << "\t" << platform::Utf16ToUtf8(side.text)
            << "\n";
  }
  return true;
}

bool ScriptRunner::BookmarkCommand(const std::string& rest, const std::vector<Line>&,
                                   std::string* error) {
  const auto words = Words(rest);
  const std::string what = words.empty() ? "" : words[0];
  long long n = 0;
  // N is counted from 1 in the script and from 0 in the bookmark calls: "go 1" asks for index 0,
  // and "go 0" ends in the usage message.
  const bool numbered = words.size() == 2 && ParseInt(words[1], 1, INT32_MAX, &n);
  CMakimonoViewBase& view = *View();
  if (what == "add" && words.size() == 1) {
    if (!AddBookmark(view)) *error = "no bookmark could be added here";
  } else if (what == "list" && words.size() == 1) {
    int k = 0;
    for (const BookmarkEntry& entry : ListBookmarks(view))
      m_out << ++k << "\t" << entry.line << "\t" << platform::Utf16ToUtf8(entry.text) << "\n";
  } else if (what == "go" && numbered) {
    if (!GoToBookmark(view, int(n) - 1)) *error = "no bookmark " + words[1];
  } else if (what == "delete" && numbered) {
    if (!DeleteBookmark(view, int(n) - 1)) *error = "no bookmark " + words[1];
  } else {
    *error = "bookmark needs add, list, go N or delete N, N counted from 1";
  }
  // Success is read off the message, so `error` must come in empty; Run passes a fresh string for
  // each command.
  return error->empty();
}

bool ScriptRunner::Quit(const std::string&, const std::vector<Line>&, std::string*) {
  Frame()->DestroyWindow();
  // Ends Run by itself, whether or not destroying the window posts a quit to the host.
  m_bQuit = true;
  return true;
}

// Queues the answers, then runs the action, during which the host's DoModal takes them in order.
// The command succeeds only if its dialogs and its answers match up: a dialog without an answer
// and an answer without a dialog are both errors.
bool ScriptRunner::WithAnswers(const std::vector<Line>& answers,
                               const std::function<void()>& action, std::string* error) {
  DialogAnswers& dialogs = m_host.Dialogs();
  dialogs.Clear();
  // All answers are parsed before the action starts, so a mistake in the last one leaves the
  // command undone.
  for (const Line& answer : answers) {
    std::string parseError;
    auto parsed = ParseDialogAnswer(answer.rest, &parseError);
    if (!parsed) {
      *error = "line " + std::to_string(answer.number) + ": " + parseError;
      return false;
    }
    dialogs.Push(std::move(*parsed));
  }
  action();
  // Checked before the count of leftovers, as a failed dialog may leave answers behind; TakeError
  // drops those, and the first cause is what gets reported.
  if (dialogs.HasError()) {
    *error = dialogs.TakeError();
    return false;
  }
  if (dialogs.Pending() > 0) {
    *error = std::to_string(dialogs.Pending()) + " dialog answer(s) left with no dialog to answer";
    dialogs.Clear();
    return false;
  }
  return true;
}

// The display lines on the page as a half-open range, cut to the lines that exist; {0, 0} before
// there is a line table, so that the callers' loops print nothing.
std::pair<int, int> ScriptRunner::PageLines(const CMakimonoViewBase& view) {
  if (!view.HasLineTable()) return {0, 0};
  const int top = std::max(view.TopLine(), 0);
  return {top, std::min(view.PageEnd(top), view.LineCount())};
}

void ScriptRunner::PrintPageText(const CMakimonoViewBase& view) {
  const auto [top, end] = PageLines(view);
  for (int i = top; i < end; ++i) {
    const int indent = std::max(view.LineIndent(i), 0);  // half-width units
    // Printed in full-width units without rounding: an indent of 3 half-widths gives 1.5, one of 4
    // gives 2.
    m_out << i << "\t" << indent / 2 << (indent % 2 ? ".5" : "") << "\t"
          << platform::Utf16ToUtf8(layout::LineBody(view.Book(), i)) << "\n";
  }
}

bool ScriptRunner::Shot(const std::string& rest, const std::vector<Line>&, std::string* error) {
  if (rest.empty()) {
    *error = "shot needs a file name";
    return false;
  }
  // Anything still waiting to be painted is drawn first, since the picture is taken from the
  // framebuffer as it stands.
  m_host.Idle();
  const CMakimonoViewBase* view = View();
  if (view->ClientWidth() <= 0 || view->ClientHeight() <= 0) {
    *error = "the view has no client area to write";
    return false;
  }
  return platform::PngWriter::Write(rest, view->Framebuffer(), error);
}

}  // namespace headless
