#pragma once
// A host without a display: message boxes are recorded and answered OK; modal dialogs take
// the scripted answers waiting.
#include <string>
#include <vector>

#include "host/headless/DialogAnswers.h"
#include "platform/Host.h"

namespace headless {

struct RecordedMessage {
  std::u16string caption;
  std::u16string text;
};

class HeadlessHost final : public platform::Host {
 public:
  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) override;

  void SetCommandBarText(std::u16string_view text) override { m_barText = text; }
  void SetWindowTitle(std::u16string_view title) override { m_title = title; }
  int DoModal(CDialog& dialog) override { return m_dialogAnswers.RunModal(dialog); }

  // The messages shown since the last call, oldest first.
  std::vector<RecordedMessage> TakeMessages();
  const std::u16string& CommandBarText() const { return m_barText; }
  const std::u16string& WindowTitle() const { return m_title; }
  // The scripted answers for modal dialogs.
  DialogAnswers& Dialogs() { return m_dialogAnswers; }

 private:
  std::vector<RecordedMessage> m_messages;
  std::u16string m_barText;
  std::u16string m_title;
  DialogAnswers m_dialogAnswers;
};

}  // namespace headless
