#include "views/PositionDisplay.h"

#include <cstdio>
#include <string>

#include "platform/Host.h"
#include "platform/Utf.h"
#include "views/MakimonoViewBase.h"

namespace pageview {

std::u16string PositionText(int nTopLine, int nLineCount) {
  if (nLineCount < 0) return platform::Utf8ToUtf16(std::to_string(nTopLine + 1)) + u" / …";
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", nTopLine + 1, nLineCount + 1);
  return platform::Utf8ToUtf16(text);
}

void ShowPosition(const CMakimonoViewBase& view) {
  // Until the rest of the book is laid out its line count is not known.
  const std::u16string position = view.LayoutComplete()
                                      ? PositionText(view.TopLine(), view.LineCount())
                                      : PositionText(view.TopLine(), -1);
  platform::Host& host = platform::CurrentHost();
  host.SetCommandBarText(position);
  host.SetWindowTitle(view.DisplayTitle() + u" （" + position + u"）");
}

}  // namespace pageview
