#pragma once
// Runs a script of headless commands against the running reader: one command a line, UTF-8,
// "#" starts a comment line. The `dialog` lines right after a command, or a key (it may be an
// accelerator), answer the modal dialogs it opens, in order.
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/HeadlessHost.h"

class CFrameWnd;
class CMakimonoViewBase;

namespace headless {

class ScriptRunner {
 public:
  // A command line of the script: its first word and the rest after the blanks.
  struct Line {
    int number = 0;
    std::string command;
    std::string rest;
  };
  // Carries out a command given the rest of its line and the dialog lines after it; false with
  // `error` set for a script error.
  using Handler = bool(const std::string& rest, const std::vector<Line>& answers,
                       std::string* error);
  // One script command: the word a line starts with, what may follow it, and what it does.
  struct Command {
    std::string_view name;
    std::string_view arguments;  // what may follow the name, as the manual lists it
    std::string_view help;       // what it does, in a line of --help
    bool takesAnswers;           // the dialog lines right after it answer the dialogs it opens
    Handler ScriptRunner::*run;

    std::string Synopsis() const;  // the name and the arguments
  };
  static std::span<const Command> Commands();
  // The commands for --help: each synopsis, its help beside it, within `width` columns.
  static std::string CommandsHelp(std::size_t width);

  ScriptRunner(HeadlessHost& host, std::ostream& out, std::ostream& err);

  // 0 when the script ran to its end, to "quit" or to a quit message; 2 after a script error,
  // reported on `err` as "script:LINE: what".
  int Run(std::istream& script);

 private:
  // The next command line, skipping blanks and comments; nullopt at the end, or at a line too
  // long to be a script's, which sets m_strReadError.
  std::optional<Line> NextLine(std::istream& script);
  // The next line without its end into `text`; false at the end or past the length limit.
  bool ReadLine(std::istream& script, std::string* text);
  // Carries out one line, whose command is null when no command has its name, with the dialog
  // answers that follow it; false with `error` set for a script error.
  bool Execute(const Command* command, const Line& line, const std::vector<Line>& answers,
               std::string* error);
  // The commands of the table; each runs only while the main window and its view are there.
  Handler Size, Open, RunCommand, StrayDialog, Key, Tap, Wait, Bar, Messages, Text, Readings,
      BookmarkCommand, Shot, Quit;
  // Runs `action` with `answers` waiting for the modal dialogs it opens; false with `error` when
  // one is malformed, refused or left over.
  bool WithAnswers(const std::vector<Line>& answers, const std::function<void()>& action,
                   std::string* error);
  // The display lines of the current page: the first and one past the last.
  static std::pair<int, int> PageLines(const CMakimonoViewBase& view);
  // Prints the display lines of the current page as drawn: index, indent in cells, body.
  void PrintPageText(const CMakimonoViewBase& view);
  CFrameWnd* Frame() const;
  CMakimonoViewBase* View() const;

  HeadlessHost& m_host;
  std::ostream& m_out;
  std::ostream& m_err;
  std::optional<Line> m_pushedBack;
  int m_nLineNumber = 0;
  std::string m_strReadError;  // why reading stopped before the end, with m_nLineNumber
  bool m_bQuit = false;
};

}  // namespace headless
