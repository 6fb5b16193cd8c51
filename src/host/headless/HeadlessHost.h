#pragma once
// A host without a display: message boxes are recorded and answered OK.
#include <string>
#include <vector>

#include "platform/Host.h"

namespace headless {

struct RecordedMessage {
  std::u16string caption;
  std::u16string text;
};

class HeadlessHost final : public platform::Host {
 public:
  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) override;

  // The messages shown since the last call, oldest first.
  std::vector<RecordedMessage> TakeMessages();

 private:
  std::vector<RecordedMessage> m_messages;
};

}  // namespace headless
