#pragma once
// The command bar of a frame: the menu bar, the toolbar buttons and the close box. A model only:
// each host shows it in its own way (the position text at its right reaches the host directly).
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

struct MenuItem {
  UINT nID = 0;            // 0 for a separator
  std::u16string strText;  // "text\tshortcut"
  bool bGrayed = false;
};

struct Menu {
  std::u16string strTitle;
  std::vector<MenuItem> items;
};

struct ToolbarButton {
  UINT nID = 0;  // 0 for a separator
  int nImage = -1;
};

struct Accelerator {
  UINT nKey = 0;  // virtual-key code
  bool bCtrl = false;
  bool bShift = false;
  bool bAlt = false;
  UINT nCommand = 0;
};

class CCommandBar {
 public:
  void InsertMenuBar(std::vector<Menu> menus) { m_menus = std::move(menus); }
  // The toolbar bitmap: `nImages` images of 16 x 16 from the named resource.
  BOOL AddBitmap(UINT nResource, int nImages) {
    m_nBitmap = nResource;
    m_nImages = nImages;
    return TRUE;
  }
  BOOL AddButtons(std::vector<ToolbarButton> buttons) {
    m_buttons = std::move(buttons);
    return TRUE;
  }
  BOOL AddAdornments() {
    m_bCloseBox = true;
    return TRUE;
  }

  const std::vector<Menu>& Menus() const { return m_menus; }
  const std::vector<ToolbarButton>& Buttons() const { return m_buttons; }
  UINT Bitmap() const { return m_nBitmap; }
  bool HasCloseBox() const { return m_bCloseBox; }

 private:
  std::vector<Menu> m_menus;
  std::vector<ToolbarButton> m_buttons;
  UINT m_nBitmap = 0;
  int m_nImages = 0;
  bool m_bCloseBox = false;
};

// The command of the first entry that matches the key and modifiers exactly, or 0.
UINT TranslateAccelerator(const std::vector<Accelerator>& table, UINT nKey, bool bCtrl, bool bShift,
                          bool bAlt);

}  // namespace platform
