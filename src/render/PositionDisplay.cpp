/*
 * Turns the view's zero-based top line into a "line / total" text and shows it in the host's
 * command bar and, in full-width brackets after the document's title, in the window title.
 */
#include "render/PositionDisplay.h"

#include <cstdio>

#include "layout/MakimonoViewBase.h"
#include "platform/Host.h"
#include "platform/Utf.h"

namespace render {

std::u16string PositionText(int nTopLine, int nLineCount) {
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", nTopLine + 1, nLineCount + 1);
  return platform::Utf8ToUtf16(text);
}

void ShowPosition(const CMakimonoViewBase& view) {
  const std::u16string position = PositionText(view.m_nTopLine, view.LineCount());
  platform::Host& host = platform::CurrentHost();
  host.SetCommandBarText(position);
  host.SetWindowTitle(view.DisplayTitle() + u" （" + position + u"）");
}

}  // namespace render
