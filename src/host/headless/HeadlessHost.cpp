#include "host/headless/HeadlessHost.h"

#include <utility>

namespace headless {

int HeadlessHost::MessageBox(std::u16string_view text, std::u16string_view caption, unsigned) {
  m_messages.push_back({std::u16string(caption), std::u16string(text)});
  return platform::IDOK;
}

std::vector<RecordedMessage> HeadlessHost::TakeMessages() { return std::exchange(m_messages, {}); }

}  // namespace headless
