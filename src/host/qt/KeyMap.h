#pragma once
// Qt key codes to the virtual-key codes the reader's windows receive.
#include "platform/Types.h"

namespace qthost {

// The virtual-key code of a Qt key (Qt::Key), or 0 for a key the reader never sees. Shifted
// punctuation keeps the code of its key: "+" is the "=" key, "{" the "[" key.
UINT VirtualKeyOf(int qtKey);

}  // namespace qthost
