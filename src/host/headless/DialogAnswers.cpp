/*
 * Runs modal dialogs from one queue of scripted answers and cancels all that are open at the first
 * error. A dialog opened while an answer is being applied runs nested and draws on the same queue,
 * so answers must be queued in the order the dialogs take them.
 */
#include "host/headless/DialogAnswers.h"

#include <utility>

#include "platform/Dialog.h"
#include "platform/Utf.h"

namespace headless {

int DialogAnswers::RunModal(CDialog& dialog) {
  if (HasError()) return platform::IDCANCEL;
  const std::string name = "\"" + platform::Utf16ToUtf8(dialog.GetCaption()) + "\"";
  if (!dialog.BeginModalRun()) {
    Fail("the dialog " + std::to_string(dialog.GetTemplateId()) + " has no template");
    return -1;
  }
  m_running.push_back(&dialog);
  bool answered = false;
  while (!dialog.HasEnded()) {
    if (m_answers.empty()) {
      Fail(answered ? "the dialog " + name + " stayed open and no answer is left"
                    : "the dialog " + name + " opened with no answer waiting");
      break;
    }
    // Taken off the queue before it is applied, because a dialog opened by it must find the next
    // answer in front.
    const DialogAnswer answer = std::move(m_answers.front());
    m_answers.pop_front();
    answered = true;
    std::string error;
    if (!ApplyAnswer(dialog, answer, &error)) Fail(std::move(error));
  }
  m_running.pop_back();
  return dialog.EndModalRun();
}

void DialogAnswers::Fail(std::string error) {
  // The first error is kept: when a nested dialog fails, the outer one may then report that it
  // closed early, which is only a consequence.
  if (m_error.empty()) m_error = std::move(error);
  // The script stops here: nothing that is open may go on as if confirmed.
  for (CDialog* open : m_running) {
    if (!open->HasEnded()) open->EndDialog(platform::IDCANCEL);
  }
}

std::string DialogAnswers::TakeError() {
  m_answers.clear();
  return std::exchange(m_error, {});
}

}  // namespace headless
