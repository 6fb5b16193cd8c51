/*
 * Translates a Qt key code to a Windows virtual-key code, by arithmetic where both number a run of
 * keys consecutively and by a switch for the rest.
 */
#include "host/qt/KeyMap.h"

#include <Qt>

#include "platform/Wnd.h"

namespace qthost {

UINT VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return UINT(qtKey);  // 0x41 to 0x5A, as the codes
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return UINT(qtKey);  // 0x30 to 0x39
  // Both sets number the function keys without gaps, so F1 gives 0x70 and F24 gives 0x70 + 23 =
  // 0x87.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return UINT(0x70 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return 0x09;
    // Qt tells the main Return key from the keypad's Enter; here they become one code.
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Qt reports the character typed, so shift changes its key code. From here on, the plain and
    // shifted characters of a key on the US layout share a case.
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Callers must take 0 as no key, not as a code to pass on.
    default: return 0;
  }
}

}  // namespace qthost
