#pragma once
// Line ends as every decoder gives them: CR LF and LF stay as they are, and a CR that no LF
// follows becomes an LF, so that old Mac files end their lines and the layout needs to know only
// one line end. A CR before LF stays in the text: the layout gives it its half-width cell.

namespace platform {

constexpr char16_t CarriageReturnAs(bool lineFeedFollows) {
  return lineFeedFollows ? u'\r' : u'\n';
}

}  // namespace platform
