/*
 * Holds the reader's dialog templates to literal tables: frames, control kinds and texts, labels,
 * rectangles and style bits. Templates are looked up by dialog id and their controls by control
 * id; labels have no id of their own, so they are compared by their order in the template. The
 * last test goes further and creates dialogs from the templates, because the edit that an up-down
 * control steps is read from the created control's state. A deliberate change to a template needs
 * the same change in the matching rows here.
 */
#include "resources/DialogTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Utf.h"

namespace {

using platform::ControlKind;
using platform::DialogRect;
using platform::DialogTemplate;
using resources::FindDialogTemplate;

// Turns a template into its id for failure messages, so a failing loop over the templates tells
// which dialog broke.
std::string Name(const DialogTemplate& t) { return std::to_string(t.id); }

TEST(DialogTemplatesTest, EveryDialogByIdWithItsFrame) {
  struct Frame {
    UINT id;
    std::u16string caption;
    std::u16string font;
    int cx, cy;
    // True for a property page, which is a child window of a sheet; false for a dialog that stands
    // by itself.
    bool page;
  };
  const Frame frames[] = {
      {102, u"文書設定削除", u"ＭＳ Ｐゴシック", 123, 135, false},
      {130, u"検索", u"ＭＳ Ｐゴシック", 119, 49, false},
      {131, u"指定行番号へジャンプ", u"ＭＳ Ｐゴシック", 119, 55, false},
      {132, u"Tanzaku設定...", u"ＭＳ Ｐゴシック", 141, 227, false},
      {133, u"表示", u"ＭＳ Ｐゴシック", 123, 109, true},
      {134, u"フォント", u"ＭＳ Ｐゴシック", 119, 127, true},
      {136, u"文字/背景色", u"System", 130, 111, false},
      {137, u"目次", u"ＭＳ Ｐゴシック", 150, 160, false},
      {138, u"しおり一覧", u"ＭＳ Ｐゴシック", 190, 160, false},
  };
  // With this count, a template added without a row here fails even though the loop below looks up
  // just the listed ids.
  ASSERT_EQ(resources::AllDialogTemplates().size(), std::size(frames));
  for (const auto& f : frames) {
    const DialogTemplate* t = FindDialogTemplate(f.id);
    // ASSERT ends the test at a missing template, since the checks after it dereference the
    // pointer; the EXPECT checks let the remaining fields and rows still report.
    ASSERT_NE(t, nullptr) << f.id;
    EXPECT_EQ(t->caption, f.caption) << f.id;
    EXPECT_EQ(t->fontFace, f.font) << f.id;
    EXPECT_EQ(t->fontPointSize, 9) << f.id;
    EXPECT_EQ(t->cx, f.cx) << f.id;
    EXPECT_EQ(t->cy, f.cy) << f.id;
    EXPECT_EQ((t->style & platform::DialogChild) != 0, f.page) << f.id;
    // Modal dialogs carry OK in the caption bar; pages leave it to their sheet.
    EXPECT_EQ((t->style & platform::DialogCaptionOk) != 0, !f.page) << f.id;
    // Pages must have the caption bit as well, so this check does not depend on the page flag.
    EXPECT_NE(t->style & platform::DialogCaption, 0u) << f.id;
  }
  // Ids without a template must give null rather than some neighbouring dialog.
  EXPECT_EQ(FindDialogTemplate(128), nullptr);
  EXPECT_EQ(FindDialogTemplate(0), nullptr);
}

TEST(DialogTemplatesTest, ControlsWithTheirIdsKindsAndTexts) {
  // A control is named by dialog and id together, because ids recur between dialogs: 1060 is a
  // list box in 137 and a push button in 136, and 1016 is a check box in 132 and an up-down in
  // 134.
  struct Item {
    UINT dialog;
    UINT id;
    ControlKind kind;
    std::u16string text;
  };
  const Item items[] = {
      {102, 1012, ControlKind::ListBox, u""},
      {102, 2, ControlKind::PushButton, u"キャンセル"},
      {137, 1060, ControlKind::ListBox, u""},
      {137, 2, ControlKind::PushButton, u"キャンセル"},
      {130, 1004, ControlKind::Edit, u""},
      {130, 2, ControlKind::PushButton, u"キャンセル"},
      {131, 1005, ControlKind::Edit, u""},
      {131, 2, ControlKind::PushButton, u"キャンセル"},
      {132, 1013, ControlKind::Edit, u""},
      {132, 1016, ControlKind::CheckBox, u"起動時に前回のファイルを開く"},
      {132, 1024, ControlKind::ComboBox, u""},
      {132, 1038, ControlKind::CheckBox, u"改ページ時に1行重ねる"},
      {132, 1031, ControlKind::PushButton, u"文字/背景色"},
      {132, 1063, ControlKind::CheckBox, u"デスクトップの明暗に従う"},
      {132, 1064, ControlKind::Edit, u""},
      {132, 1065, ControlKind::CheckBox, u"2桁の数字を縦中横にする"},
      {132, 1080, ControlKind::Edit, u""},
      {132, 1081, ControlKind::CheckBox, u"縦書きの横長画面は見開きで表示"},
      {132, 1082, ControlKind::ComboBox, u""},
      {132, 1083, ControlKind::CheckBox, u"ページ下端に読み進み具合の線"},
      {132, 2, ControlKind::PushButton, u"キャンセル"},
      {133, 1010, ControlKind::ComboBox, u""},
      {133, 1008, ControlKind::ComboBox, u""},
      {133, 1009, ControlKind::ComboBox, u""},
      {133, 1005, ControlKind::Edit, u""},
      {133, 1014, ControlKind::UpDown, u""},
      {133, 1021, ControlKind::ComboBox, u""},
      {133, 2, ControlKind::PushButton, u"キャンセル"},
      {134, 1000, ControlKind::Edit, u""},
      {134, 1015, ControlKind::UpDown, u""},
      {134, 1002, ControlKind::Edit, u""},
      {134, 1016, ControlKind::UpDown, u""},
      {134, 1011, ControlKind::CheckBox, u"太字"},
      {134, 1003, ControlKind::CheckBox, u"ルビ表示"},
      {134, 1001, ControlKind::Edit, u""},
      {134, 1017, ControlKind::UpDown, u""},
      {134, 1004, ControlKind::Edit, u""},
      {134, 1018, ControlKind::UpDown, u""},
      {134, 1019, ControlKind::Static, u""},
      {134, 1020, ControlKind::ComboBox, u""},
      {136, 1035, ControlKind::Slider, u""},
      {136, 1043, ControlKind::Slider, u""},
      {136, 1044, ControlKind::Slider, u""},
      {136, 1037, ControlKind::OwnerDraw, u""},
      {136, 1048, ControlKind::Slider, u""},
      {136, 1049, ControlKind::Slider, u""},
      {136, 1050, ControlKind::Slider, u""},
      {136, 1052, ControlKind::OwnerDraw, u""},
      {136, 1060, ControlKind::PushButton, u"白"},
      {136, 1061, ControlKind::PushButton, u"セピア"},
      {136, 1062, ControlKind::PushButton, u"黒"},
      {136, 2, ControlKind::PushButton, u"キャンセル"},
      {138, 1070, ControlKind::ListBox, u""},
      {138, 1071, ControlKind::PushButton, u"削除"},
      {138, 2, ControlKind::PushButton, u"キャンセル"},
      {130, 1006, ControlKind::CheckBox, u"ルビも検索"},
  };
  // Counts the rows of each dialog as they are checked, so that the loop after this one can
  // compare the count with the controls the template really has.
  std::map<UINT, int> perDialog;
  for (const auto& item : items) {
    const DialogTemplate* t = FindDialogTemplate(item.dialog);
    ASSERT_NE(t, nullptr);
    const platform::ControlTemplate* c = t->FindControl(item.id);
    ASSERT_NE(c, nullptr) << item.dialog << "/" << item.id;
    EXPECT_EQ(c->kind, item.kind) << item.dialog << "/" << item.id;
    EXPECT_EQ(c->text, item.text) << item.dialog << "/" << item.id;
    ++perDialog[item.dialog];
  }
  // No control with an id beyond those, and no id twice in one dialog.
  for (const auto& t : resources::AllDialogTemplates()) {
    std::set<UINT> ids;
    for (const auto& c : t.controls) {
      // Labels share this one id, so they would count as repeats; LabelsInOrder compares their
      // texts instead.
      if (c.id == platform::IDC_STATIC) continue;
      // insert gives false in second when the id is already in the set, which is how a repeated id
      // shows.
      EXPECT_TRUE(ids.insert(c.id).second) << Name(t) << " repeats " << c.id;
    }
    // Each row was found above, so equal counts mean the template has no further ids. Dialog 130
    // has rows for 1004, 2 and 1006 and so must hold exactly three; a dialog with no rows counts
    // as 0 and fails as soon as it has a control with an id.
    EXPECT_EQ(int(ids.size()), perDialog[t.id]) << Name(t);
  }
}

TEST(DialogTemplatesTest, LabelsInOrder) {
  const std::pair<UINT, std::vector<std::u16string>> cases[] = {
      {102, {u"以上の文書情報には対応するファイルがありません。削除してもいいですか？"}},
      {130, {u"検索する文字列"}},
      {131, {u"行番号を入力してください"}},
      {132,
       {u"エディタ起動文字列（詳細: man tanzaku）", u"ページの描画", u"ページの余白（0～100ピクセル）",
        u"1行の最大文字数（0で制限なし）", u"現在位置の表示"}},
      {133,
       {u"文字ぶん", u"文字の方向", u"画面の方向", u"文書の種類", u"禁則エリア", u"文字コード"}},
      {134,
       {u"本文フォント", u"ポイント", u"ルビフォント", u"ポイント", u"行間", u"ポイント",
        u"ルビと本文の間隔", u"ポイント", u"ルビ"}},
      {136, {u"文字色", u"R", u"G", u"B", u"背景色", u"R", u"G", u"B"}},
  };
  // Collects the shared-id controls in template order and compares the whole list, so a missing,
  // added or swapped label fails. Order matters because texts repeat: dialog 134 has the same unit
  // label after each of its four size captions.
  for (const auto& [id, labels] : cases) {
    std::vector<std::u16string> found;
    for (const auto& c : FindDialogTemplate(id)->controls) {
      if (c.id == platform::IDC_STATIC) found.push_back(c.text);
    }
    EXPECT_EQ(found, labels) << id;
  }
}

TEST(DialogTemplatesTest, ExactRectanglesAndStyles) {
  struct Case {
    UINT dialog;
    UINT id;
    DialogRect rect;
    UINT style;
  };
  // Rectangles are x, y, width and height: the button of dialog 131 starts at 68, 38 and ends at
  // 112, 51, inside that dialog's 119 by 55. The style is compared as a whole word, so an extra
  // flag fails just as a missing one does, and 0 means that no flag may be set.
  const Case cases[] = {
      {130, 1004, {7, 15, 109, 12}, platform::EditAutoHScroll},
      {131, 2, {68, 38, 44, 13}, 0},
      {102,
       1012,
       {3, 27, 117, 91},
       platform::ListSort | platform::ListNotify | platform::StyleVScroll | platform::StyleBorder},
      {132,
       1013,
       {3, 18, 114, 24},
       platform::EditMultiline | platform::EditAutoVScroll | platform::StyleVScroll},
      {133,
       1014,
       {72, 62, 7, 18},
       platform::UpDownAutoBuddy | platform::UpDownSetBuddyInt | platform::UpDownAlignRight |
           platform::UpDownArrowKeys},
      {133, 2, {72, 87, 44, 15}, platform::StyleHidden | platform::StyleDisabled},
      {134,
       1020,
       {48, 5, 64, 111},
       platform::ComboDropDownList | platform::ComboSort | platform::StyleVScroll},
      {134, 1011, {89, 21, 27, 12}, platform::CheckAuto},
      {136, 1050, {22, 77, 79, 9}, platform::SliderNoTicks},
      {136, 1052, {105, 63, 18, 20}, platform::StyleHidden},
  };
  for (const auto& c : cases) {
    const platform::ControlTemplate* control = FindDialogTemplate(c.dialog)->FindControl(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->rect, c.rect) << c.dialog << "/" << c.id;
    EXPECT_EQ(control->style, c.style) << c.dialog << "/" << c.id;
  }
  // The group box of the ruby settings and the second "B" label.
  const auto& font = FindDialogTemplate(134)->controls;
  // Searched by kind because the group box has no id in the control table above by which
  // FindControl could pick it out.
  const auto group = std::find_if(font.begin(), font.end(),
                                  [](auto& c) { return c.kind == ControlKind::GroupBox; });
  ASSERT_NE(group, font.end());
  EXPECT_EQ(group->rect, (DialogRect{3, 51, 115, 55}));
  // The label is reached by its position, counted from 0, so adding or moving a control before it
  // in the template breaks this line. It ends at x 21, just left of slider 1050, which starts at x
  // 22 on the same y of 77.
  EXPECT_EQ(FindDialogTemplate(136)->controls[11].rect, (DialogRect{7, 77, 14, 11}));
}

TEST(DialogTemplatesTest, EachUpDownStepsTheEditBeforeIt) {
  // Dialog, up-down and the edit it must step. The ids do not run in parallel, as 1016 belongs to
  // 1002 but 1017 to 1001, so each pair is spelled out.
  const std::tuple<UINT, UINT, UINT> spins[] = {
      {133, 1014, 1005}, {134, 1015, 1000}, {134, 1016, 1002}, {134, 1017, 1001}, {134, 1018, 1004},
  };
  for (const auto& [dialogId, spinId, editId] : spins) {
    CDialog dialog(*FindDialogTemplate(dialogId));
    // The window has to exist before the check, since buddyId is read from the state of the
    // created control and not from the template.
    ASSERT_TRUE(dialog.CreateDialogWindow());
    const platform::ControlState* spin = dialog.FindControl(spinId);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->buddyId, editId) << spinId;
    // Confirms that the expected id is an edit field in this dialog, as 1004 and 1005 name edits
    // in other dialogs too.
    EXPECT_EQ(dialog.FindControl(editId)->kind, ControlKind::Edit);
    dialog.DestroyWindow();
  }
}

}  // namespace
