#pragma once
// The reading position beside the command bar and in the window title, for both page views.
#include <string>

class CMakimonoViewBase;

namespace pageview {

// "top / count", both counted from 1; "top / …" for a count of -1 (not known yet).
std::u16string PositionText(int nTopLine, int nLineCount);

void ShowPosition(const CMakimonoViewBase& view);

}  // namespace pageview
