#pragma once
// Hands what has been painted to the display server now, without running the event loop: a
// flush that processed events could run the next key inside the view's page turn.

namespace qthost {

void FlushToDisplay();

}  // namespace qthost
