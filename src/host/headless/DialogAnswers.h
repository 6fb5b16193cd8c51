#pragma once
// The answers waiting for the modal dialogs a script's command opens, oldest first. The headless
// host runs every modal dialog through RunModal; a dialog that finds no answer waiting, or an
// answer that cannot be carried out, is a script error kept here for the runner to report.
#include <deque>
#include <string>
#include <vector>

#include "host/headless/DialogAnswer.h"

class CDialog;

namespace headless {

class DialogAnswers {
 public:
  void Push(DialogAnswer answer) { m_answers.push_back(std::move(answer)); }
  std::size_t Pending() const { return m_answers.size(); }
  void Clear() { m_answers.clear(); }

  // The host's modal run: makes and initialises the dialog, then applies answers until it has
  // ended; an answer whose OK was refused leaves it open for the next one. After an error every
  // open dialog ends with IDCANCEL and later runs return IDCANCEL at once, until TakeError.
  int RunModal(CDialog& dialog);

  bool HasError() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }
  // The error, cleared, and the answers left over dropped.
  std::string TakeError();

 private:
  void Fail(std::string error);

  std::deque<DialogAnswer> m_answers;
  std::vector<CDialog*> m_running;  // borrowed: the dialogs inside RunModal, outermost first
  std::string m_error;
};

}  // namespace headless
