/*
 * Describes dialogs as data: caption, font, size, style and a list of controls with their
 * rectangles. Control, Label and Dialog fill the platform's template structs, and MakeTemplates
 * calls them for each dialog and sorts the result by id. Templates runs it at the first request
 * and keeps the vector, from which FindDialogTemplate gives out pointers and AllDialogTemplates a
 * span, without copying. The ids link a template to the code that works its controls. Entries of
 * list and combo boxes and the ranges of sliders and spins are not set here.
 */
#include "resources/DialogTemplates.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace resources {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogRect;
using platform::DialogTemplate;
using platform::IDC_STATIC;

constexpr char16_t kGothicP[] = u"ＭＳ Ｐゴシック";

// Style 0 means that no style bits are asked for, as for plain push buttons and the edits on the
// font page. The text is taken by value and moved on, so a literal is turned into a string just
// once.
ControlTemplate Control(UINT id, ControlKind kind, std::u16string text, DialogRect rect,
                        UINT style = 0) {
  ControlTemplate control;
  control.id = id;
  control.kind = kind;
  control.text = std::move(text);
  control.rect = rect;
  control.style = style;
  return control;
}

// Labels share the id IDC_STATIC, so one of them cannot be picked out by id. A static text that
// has to be found later needs its own id and goes through Control, as IDC_FONT_INFO does.
ControlTemplate Label(std::u16string text, DialogRect rect) {
  return Control(IDC_STATIC, ControlKind::Static, std::move(text), rect);
}

// Spin arrows for the edit just before them, showing their position in it.
constexpr UINT kBuddySpin = platform::UpDownAutoBuddy | platform::UpDownSetBuddyInt |
                            platform::UpDownAlignRight | platform::UpDownArrowKeys;
// Sliders are drawn without tick marks, which would need room beyond the 9 units of height the
// colour dialog gives each of them.
constexpr UINT kSliderStyle = platform::SliderNoTicks;
// The OK button is part of the caption through DialogCaptionOk, which is why the modal templates
// list a cancel button but none for OK. Dropping that bit would leave them without a visible way
// to accept.
constexpr UINT kModal = platform::DialogPopup | platform::DialogModalFrame |
                        platform::DialogCaption | platform::DialogCaptionOk;
// For the two settings pages, IDD_PROP_DISP and IDD_PROP_FONT. They are children placed inside
// another window, so they have neither the popup frame nor the OK button of kModal.
constexpr UINT kPage = platform::DialogChild | platform::DialogCaption;

DialogTemplate Dialog(UINT id, std::u16string caption, std::u16string face, int cx, int cy,
                      UINT style, std::vector<ControlTemplate> controls) {
  DialogTemplate dialog;
  dialog.id = id;
  dialog.caption = std::move(caption);
  dialog.fontFace = std::move(face);
  // The size is the same for all the templates and only the face is a parameter;
  // IDD_COLOR_SETTINGS passes "System" where the others pass kGothicP.
  dialog.fontPointSize = 9;
  dialog.cx = cx;
  dialog.cy = cy;
  dialog.style = style;
  // The braces at a call have already copied the controls into this vector, and moving it saves a
  // second copy of them and their texts.
  dialog.controls = std::move(controls);
  return dialog;
}

// The dialogs may be added in any order, since the sort at the end decides the final one. Within a
// dialog the order of the controls does count: a spin made with kBuddySpin takes the control just
// before it as its edit, so nothing may be put between the two.
std::vector<DialogTemplate> MakeTemplates() {
  std::vector<DialogTemplate> all;

  // ListSort orders the rows by their text, so a row's index does not tell when it was added. The
  // contents and bookmark lists leave this style out. The rectangles just fit: the list ends at 27
  // + 91 = 118, the button starts at 119 and ends at 134, in a dialog 135 high.
  all.push_back(
      Dialog(IDD_STALE_SETTINGS, u"文書設定削除", kGothicP, 123, 135, kModal,
             {
                 Label(u"以上の文書情報には対応するファイルがありません。削除してもいいですか？",
                       {3, 3, 117, 18}),
                 Control(IDC_STALE_LIST, ControlKind::ListBox, u"", {3, 27, 117, 91},
                         platform::ListSort | platform::ListNotify | platform::StyleVScroll |
                             platform::StyleBorder),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {77, 119, 42, 15}),
             }));

  // EditAutoHScroll lets the text scroll sideways when it grows wider than the box; a Win32 edit
  // without it stops taking characters at the right edge. The check box ends at 7 + 64 = 71, just
  // short of the button at 74, so a longer caption needs a new layout.
  all.push_back(
      Dialog(IDD_FIND, u"検索", kGothicP, 119, 49, kModal,
             {
                 Label(u"検索する文字列", {5, 5, 65, 10}),
                 Control(IDC_FIND_TEXT, ControlKind::Edit, u"", {7, 15, 109, 12},
                         platform::EditAutoHScroll),
                 Control(IDC_FIND_READINGS, ControlKind::CheckBox, u"ルビも検索", {7, 33, 64, 12},
                         platform::CheckAuto),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {74, 33, 44, 13}),
             }));

  // The button ends at 68 + 44 = 112 across and 38 + 13 = 51 down, inside the 119 by 55 of the
  // dialog.
  all.push_back(
      Dialog(IDD_JUMP, u"指定行番号へジャンプ", kGothicP, 119, 55, kModal,
             {
                 Label(u"行番号を入力してください", {5, 5, 82, 10}),
                 Control(IDC_JUMP_LINE, ControlKind::Edit, u"", {5, 20, 109, 12},
                         platform::EditAutoHScroll),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {68, 38, 44, 13}),
             }));

  // The check boxes toggle on a click: no handler of the dialog sets them.
  all.push_back(Dialog(
      IDD_APP_SETTINGS, u"Tanzaku設定...", kGothicP, 141, 227, kModal,
      {
          Label(u"エディタ起動文字列（詳細: man tanzaku）", {3, 3, 117, 12}),
          Control(IDC_EDITOR_COMMAND, ControlKind::Edit, u"", {3, 18, 114, 24},
                  platform::EditMultiline | platform::EditAutoVScroll | platform::StyleVScroll),
          Control(IDC_BOOT_RESUME, ControlKind::CheckBox, u"起動時に前回のファイルを開く",
                  {3, 48, 105, 12}, platform::CheckAuto),
          // The entry's index is the "AntiAlias" value.
          Label(u"ページの描画", {3, 65, 40, 10}),
          Control(IDC_ANTI_ALIAS, ControlKind::ComboBox, u"", {45, 63, 72, 55},
                  platform::ComboDropDownList),
          Control(IDC_OVERLAP, ControlKind::CheckBox, u"改ページ時に1行重ねる", {3, 79, 99, 11},
                  platform::CheckAuto),
          Control(IDC_COLOR_BUTTON, ControlKind::PushButton, u"文字/背景色", {4, 98, 46, 13}),
          // Wider than on the handheld: the full-width kana need the room.
          Control(IDC_FOLLOW_PALETTE, ControlKind::CheckBox, u"デスクトップの明暗に従う",
                  {53, 99, 86, 12}, platform::CheckAuto),
          Label(u"ページの余白（0～100ピクセル）", {3, 117, 90, 12}),
          Control(IDC_PAGE_MARGIN, ControlKind::Edit, u"", {95, 115, 22, 12},
                  platform::EditAutoHScroll),
          Control(IDC_AUTO_TATE_CHU_YOKO, ControlKind::CheckBox, u"2桁の数字を縦中横にする",
                  {3, 132, 117, 12}, platform::CheckAuto),
          Label(u"1行の最大文字数（0で制限なし）", {3, 149, 90, 12}),
          Control(IDC_MAX_LINE_CHARS, ControlKind::Edit, u"", {95, 147, 22, 12},
                  platform::EditAutoHScroll),
          Control(IDC_TWO_PAGE_SPREAD, ControlKind::CheckBox, u"縦書きの横長画面は見開きで表示",
                  {3, 164, 135, 12}, platform::CheckAuto),
          Label(u"現在位置の表示", {3, 181, 50, 12}),
          Control(IDC_POSITION_DISPLAY, ControlKind::ComboBox, u"", {55, 179, 62, 50},
                  platform::ComboDropDownList),
          Control(IDC_PROGRESS_LINE, ControlKind::CheckBox, u"ページ下端に読み進み具合の線",
                  {3, 196, 135, 12}, platform::CheckAuto),
          Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {73, 211, 44, 13}),
      }));

  // A combo box's height includes its opened list, as in Win32 templates, so the rectangles may
  // overlap: IDC_DOC_TYPE runs from 3 to 58 though IDC_ENCODING starts at 16. The controls are not
  // listed from top to bottom, so go by the second number of a rectangle to find a row. The cancel
  // button is hidden and disabled: its id exists on the page, but the reader cannot press it.
  all.push_back(
      Dialog(IDD_PROP_DISP, u"表示", kGothicP, 123, 109, kPage,
             {
                 Control(IDC_DOC_TYPE, ControlKind::ComboBox, u"", {45, 3, 70, 55},
                         platform::ComboDropDownList),
                 Control(IDC_DIRECTION, ControlKind::ComboBox, u"", {45, 30, 70, 55},
                         platform::ComboDropDownList),
                 Control(IDC_ORIENTATION, ControlKind::ComboBox, u"", {45, 46, 70, 55},
                         platform::ComboDropDownList),
                 Control(IDC_KINSOKU_AREA, ControlKind::Edit, u"", {48, 68, 25, 12},
                         platform::EditLeft | platform::EditAutoHScroll),
                 Control(IDC_KINSOKU_SPIN, ControlKind::UpDown, u"", {72, 62, 7, 18}, kBuddySpin),
                 Label(u"文字ぶん", {84, 71, 31, 10}),
                 Label(u"文字の方向", {3, 30, 40, 10}),
                 Label(u"画面の方向", {3, 45, 40, 10}),
                 Label(u"文書の種類", {3, 3, 40, 10}),
                 Label(u"禁則エリア", {3, 71, 40, 10}),
                 Control(IDC_ENCODING, ControlKind::ComboBox, u"", {45, 16, 70, 55},
                         platform::ComboDropDownList),
                 Label(u"文字コード", {3, 17, 40, 10}),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {72, 87, 44, 15},
                         platform::StyleHidden | platform::StyleDisabled),
             }));

  // Each of the four spins follows its own edit, as kBuddySpin needs. UpDownAlignRight puts the
  // arrows at the edit's right edge, so a spin's rectangle may lie inside the edit's: the ruby
  // size has its edit from 63 to 87 and its spin from 78 to 87. The ルビ box reaches from 51 to 106
  // and so encloses the ruby controls, the lowest of which ends at 103. ComboSort orders the font
  // faces by name, so an index in that list is not the order of adding.
  all.push_back(Dialog(
      IDD_PROP_FONT, u"フォント", kGothicP, 119, 127, kPage,
      {
          Control(IDC_FONT_SIZE, ControlKind::Edit, u"", {17, 20, 27, 12}),
          Control(IDC_FONT_SIZE_SPIN, ControlKind::UpDown, u"", {44, 20, 7, 15}, kBuddySpin),
          Control(IDC_LINE_SPACING, ControlKind::Edit, u"", {52, 39, 27, 12}),
          Control(IDC_LINE_SPACING_SPIN, ControlKind::UpDown, u"", {79, 39, 7, 15}, kBuddySpin),
          Control(IDC_BOLD, ControlKind::CheckBox, u"太字", {89, 21, 27, 12}, platform::CheckAuto),
          Control(IDC_SHOW_RUBY, ControlKind::CheckBox, u"ルビ表示", {8, 61, 45, 10},
                  platform::CheckAuto),
          Control(IDC_RUBY_SIZE, ControlKind::Edit, u"", {63, 75, 24, 12}),
          Control(IDC_RUBY_SIZE_SPIN, ControlKind::UpDown, u"", {78, 73, 9, 15}, kBuddySpin),
          Control(IDC_RUBY_GAP, ControlKind::Edit, u"", {63, 91, 24, 12}),
          Control(IDC_RUBY_GAP_SPIN, ControlKind::UpDown, u"", {78, 87, 9, 15}, kBuddySpin),
          Label(u"本文フォント", {6, 7, 40, 10}),
          Label(u"ポイント", {55, 24, 27, 10}),
          Label(u"ルビフォント", {8, 77, 40, 10}),
          Label(u"ポイント", {90, 79, 24, 8}),
          Label(u"行間", {4, 41, 40, 10}),
          Label(u"ポイント", {90, 41, 27, 10}),
          Label(u"ルビと本文の間隔", {8, 91, 55, 10}),
          Label(u"ポイント", {90, 91, 27, 8}),
          Control(IDC_STATIC, ControlKind::GroupBox, u"ルビ", {3, 51, 115, 55}),
          Control(IDC_FONT_INFO, ControlKind::Static, u"", {3, 111, 114, 12}),
          Control(IDC_FONT_FACE, ControlKind::ComboBox, u"", {48, 5, 64, 111},
                  platform::ComboDropDownList | platform::ComboSort | platform::StyleVScroll),
      }));

  // The swatches are hidden placeholders: the dialog paints the colours into their rectangles.
  all.push_back(
      Dialog(IDD_COLOR_SETTINGS, u"文字/背景色", u"System", 130, 111, kModal,
             {
                 Label(u"文字色", {7, 7, 60, 9}),
                 Label(u"R", {7, 19, 14, 9}),
                 Label(u"G", {7, 27, 14, 9}),
                 Label(u"B", {7, 36, 14, 11}),
                 Control(IDC_FORE_RED, ControlKind::Slider, u"", {22, 20, 79, 9}, kSliderStyle),
                 Control(IDC_FORE_GREEN, ControlKind::Slider, u"", {22, 28, 79, 9}, kSliderStyle),
                 Control(IDC_FORE_BLUE, ControlKind::Slider, u"", {22, 36, 79, 9}, kSliderStyle),
                 Control(IDC_FORE_SWATCH, ControlKind::OwnerDraw, u"", {105, 22, 18, 20},
                         platform::StyleHidden),
                 Label(u"背景色", {7, 48, 60, 9}),
                 Label(u"R", {7, 60, 14, 9}),
                 Label(u"G", {7, 68, 14, 9}),
                 Label(u"B", {7, 77, 14, 11}),
                 Control(IDC_BACK_RED, ControlKind::Slider, u"", {22, 61, 79, 9}, kSliderStyle),
                 Control(IDC_BACK_GREEN, ControlKind::Slider, u"", {22, 69, 79, 9}, kSliderStyle),
                 Control(IDC_BACK_BLUE, ControlKind::Slider, u"", {22, 77, 79, 9}, kSliderStyle),
                 Control(IDC_BACK_SWATCH, ControlKind::OwnerDraw, u"", {105, 63, 18, 20},
                         platform::StyleHidden),
                 Control(IDC_PRESET_WHITE, ControlKind::PushButton, u"白", {7, 92, 18, 12}),
                 Control(IDC_PRESET_SEPIA, ControlKind::PushButton, u"セピア", {27, 92, 24, 12}),
                 Control(IDC_PRESET_DARK, ControlKind::PushButton, u"黒", {53, 92, 18, 12}),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {73, 92, 50, 12}),
             }));

  // Without ListSort the headings stay in the order they are added, so a row's index can stand for
  // the heading's place in that order.
  all.push_back(
      Dialog(IDD_CONTENTS, u"目次", kGothicP, 150, 160, kModal,
             {
                 Control(IDC_CONTENTS_LIST, ControlKind::ListBox, u"", {3, 3, 144, 134},
                         platform::ListNotify | platform::StyleVScroll | platform::StyleBorder),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {103, 142, 44, 14}),
             }));

  // OK goes to the bookmark chosen; 削除 takes it out of the list at once.
  all.push_back(
      Dialog(IDD_BOOKMARKS, u"しおり一覧", kGothicP, 190, 160, kModal,
             {
                 Control(IDC_BOOKMARK_LIST, ControlKind::ListBox, u"", {3, 3, 184, 134},
                         platform::ListNotify | platform::StyleVScroll | platform::StyleBorder),
                 Control(IDC_BOOKMARK_DELETE, ControlKind::PushButton, u"削除", {3, 142, 44, 14}),
                 Control(IDC_CANCEL, ControlKind::PushButton, u"キャンセル", {143, 142, 44, 14}),
             }));

  // Puts the templates in ascending id order, whatever the order of the calls above. Ids have to
  // be unique: std::sort does not keep equal elements in their order, and FindDialogTemplate
  // returns the first match, so it would be open which of two twins is found.
  std::sort(all.begin(), all.end(),
            [](const DialogTemplate& a, const DialogTemplate& b) { return a.id < b.id; });
  return all;
}

const std::vector<DialogTemplate>& Templates() {
  // Made at the first call and constant from then on, so the addresses of its elements hold until
  // the program ends. The functions below rely on this.
  static const std::vector<DialogTemplate> templates = MakeTemplates();
  return templates;
}

}  // namespace

// Searches from the start and does not depend on the sorting. The template found belongs to the
// table, so the caller must not free it; an id without a template gives nullptr.
const platform::DialogTemplate* FindDialogTemplate(UINT id) {
  for (const auto& dialog : Templates()) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

// The span only views the vector, which is sound because Templates returns a reference to its
// static; if it returned a copy, the span would point to freed memory.
std::span<const platform::DialogTemplate> AllDialogTemplates() { return Templates(); }

}  // namespace resources
