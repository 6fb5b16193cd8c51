#pragma once
// A dialog described as plain data: caption, font, size and controls in dialog units. The headless
// host keeps the controls in memory from it; the Qt host builds widgets from it.
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

// The id of controls that are never reached by id (labels, group boxes).
inline constexpr UINT IDC_STATIC = 0xFFFFFFFFu;

enum class ControlKind {
  Static,  // text label
  Edit,    // single-line unless EditMultiline
  CheckBox,
  PushButton,
  ComboBox,  // a drop-down list when ComboDropDownList
  UpDown,    // spin arrows stepping a position, shown in a buddy edit
  Slider,    // trackbar
  ListBox,
  OwnerDraw,  // a placeholder whose rectangle the dialog paints itself
  GroupBox,
};

// Style flags; each kind reads the ones that concern it.
enum ControlStyle : UINT {
  StyleNone = 0,
  StyleHidden = 1u << 0,  // not visible
  StyleDisabled = 1u << 1,
  StyleVScroll = 1u << 2,  // vertical scroll bar
  StyleHScroll = 1u << 3,
  StyleBorder = 1u << 4,
  StyleTabStop = 1u << 5,

  EditMultiline = 1u << 8,
  EditAutoHScroll = 1u << 9,
  EditAutoVScroll = 1u << 10,
  EditNumber = 1u << 11,  // only digits can be typed
  EditLeft = 1u << 12,

  CheckAuto = 1u << 8,  // a click toggles the box

  ButtonDefault = 1u << 8,

  ComboDropDownList = 1u << 8,  // a list to choose from; no text can be typed
  ComboSort = 1u << 9,

  ListSort = 1u << 8,
  ListNotify = 1u << 9,  // tells the dialog of selection changes and double clicks

  UpDownAutoBuddy = 1u << 8,    // the buddy is the control just before it
  UpDownSetBuddyInt = 1u << 9,  // the position is shown in the buddy as a decimal number
  UpDownAlignRight = 1u << 10,
  UpDownArrowKeys = 1u << 11,
  UpDownHorizontal = 1u << 12,

  SliderVertical = 1u << 8,  // horizontal otherwise
  SliderNoTicks = 1u << 9,
};

// A rectangle in dialog units: origin and extent.
struct DialogRect {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct ControlTemplate {
  UINT id = IDC_STATIC;
  ControlKind kind = ControlKind::Static;
  std::u16string text;
  DialogRect rect;
  UINT style = StyleNone;
  int limitText = 0;  // edit: most characters a user can type; 0 for the control's default
};

// Dialog styles.
enum DialogStyle : UINT {
  DialogNone = 0,
  DialogPopup = 1u << 0,  // a top-level modal window
  DialogChild = 1u << 1,  // a page inside a property sheet
  DialogCaption = 1u << 2,
  DialogCaptionOk = 1u << 3,  // the OK button sits in the caption bar
  DialogModalFrame = 1u << 4,
};

struct DialogTemplate {
  UINT id = 0;
  std::u16string caption;
  std::u16string fontFace;
  int fontPointSize = 0;
  int cx = 0;  // size in dialog units
  int cy = 0;
  UINT style = DialogNone;
  std::vector<ControlTemplate> controls;  // in tab (and creation) order

  // The first control with this id, or nullptr; IDC_STATIC finds nothing.
  const ControlTemplate* FindControl(UINT controlId) const;
};

// Where CDialog looks up a template given by id; the application installs its resources' lookup.
using DialogTemplateFinder = const DialogTemplate* (*)(UINT id);
void SetDialogTemplateFinder(DialogTemplateFinder finder);
const DialogTemplate* FindDialogTemplate(UINT id);

}  // namespace platform
