#pragma once
// Runs a script of headless commands against the running reader: one command a line, UTF-8,
// "#" starts a comment line. The `dialog` lines right after a command, or a key (it may be an
// accelerator), answer the modal dialogs it opens, in order.
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless/HeadlessHost.h"

class CFrameWnd;
class CMakimonoViewBase;

namespace headless {

class ScriptRunner {
 public:
  ScriptRunner(HeadlessHost& host, std::ostream& out, std::ostream& err);

  // 0 when the script ran to its end, to "quit" or to a quit message; 2 after a script error,
  // reported on `err` as "script:LINE: what".
  int Run(std::istream& script);

 private:
  struct Line {
    int number = 0;
    std::string command;
    std::string rest;
  };
  // The next command line, skipping blanks and comments; nullopt at the end, or at a line too
  // long to be a script's, which sets m_strReadError.
  std::optional<Line> NextLine(std::istream& script);
  // The next line without its end into `text`; false at the end or past the length limit.
  bool ReadLine(std::istream& script, std::string* text);
  // Carries out one command with the dialog answers that follow it; false with `error` set for
  // a script error.
  bool Execute(const Line& line, const std::vector<Line>& answers, std::string* error);
  // Runs `action` with `answers` waiting for the modal dialogs it opens; false with `error` when
  // one is malformed, refused or left over.
  bool WithAnswers(const std::vector<Line>& answers, const std::function<void()>& action,
                   std::string* error);
  bool Shot(const std::string& path, std::string* error);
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
