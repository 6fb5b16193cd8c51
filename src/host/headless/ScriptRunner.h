#pragma once
// Runs a script of headless commands against the reader: one command a line, UTF-8, "#" starts
// a comment line. Commands the reader cannot carry out yet are script errors.
#include <istream>
#include <ostream>
#include <string>

#include "host/headless/HeadlessHost.h"

class CMakimonoDoc;
class CMakimonoViewBase;

namespace headless {

class ScriptRunner {
 public:
  ScriptRunner(HeadlessHost& host, CMakimonoDoc& doc, CMakimonoViewBase& view, std::ostream& out,
               std::ostream& err);

  // 0 when the script ran to its end or to "quit"; 2 after a script error, reported on `err`
  // as "script:LINE: what".
  int Run(std::istream& script);

  // Writes the view's client area, as painting shows it, as a PNG file.
  static bool Shot(CMakimonoViewBase& view, const std::string& path, std::string* error);

 private:
  // Carries out one line; false with `error` set for a script error.
  bool Execute(const std::string& command, const std::string& rest, std::string* error);

  HeadlessHost& m_host;
  CMakimonoDoc& m_doc;
  CMakimonoViewBase& m_view;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_bQuit = false;
};

}  // namespace headless
