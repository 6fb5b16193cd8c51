// Framework dialogs as Qt windows: widgets built from every template, user input going through
// the dialog's controls and handlers, validation, the property sheet's tabs, modality.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "QtTestSupport.h"
#include "dialogs/AppSettingsDlg.h"
#include "dialogs/ColorSettingsDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/JumpDlg.h"
#include "dialogs/TanzakuPropSheet.h"
#include "host/qt/MainWindow.h"
#include "host/qt/PageWidget.h"
#include "host/qt/QtDialog.h"
#include "host/qt/QtHost.h"
#include "host/qt/QtText.h"
#include "platform/FrameWnd.h"
#include "platform/PropertySheet.h"
#include "resources/DialogTemplates.h"

namespace {

using platform::ControlKind;
using qthost::QtDialog;
namespace res = resources;

// The host names a widget after its control id in decimal, so control 13 is found as "13". The
// search goes through nested children and gives null when the id is absent or its widget is not a
// W.
template <class W = QWidget>
W* Widget(QWidget& root, UINT id) {
  return root.findChild<W*>(QString::number(id));
}

// Runs `dialog` through the host; `answer` works the window from inside its modal loop and
// must close it (a dialog left open fails the test and is closed).
int RunAnswered(CDialog& dialog, const std::function<void(QtDialog&)>& answer) {
  // Set before the window's type is checked, so a wrong window fails once with its own message and
  // not a second time as unanswered.
  bool answered = false;
  // Has to exist before DoModal, which doesn't return until the window closes; nothing after that
  // call could work the dialog.
  qttest::ModalAnswer modal([&](QWidget& window) {
    auto* shown = qobject_cast<QtDialog*>(&window);
    answered = true;
    if (!shown) {
      ADD_FAILURE() << "the modal window is a " << window.metaObject()->className();
      window.close();
      return;
    }
    answer(*shown);
    if (shown->isVisible()) {
      ADD_FAILURE() << "the dialog is still open after its answer";
      // An ASSERT that fails inside `answer` leaves only that lambda, with the dialog still open,
      // and this is what then lets DoModal return. The qualified call runs QDialog's own done,
      // past any override in QtDialog.
      shown->QDialog::done(QDialog::Rejected);
    }
  });
  const int result = dialog.DoModal();
  EXPECT_TRUE(answered);
  return result;
}

// The message box a step shows, answered; its text, empty when none showed.
QString MessageDuring(const std::function<void()>& step) {
  QString text;
  // The step blocks inside the box's own modal loop, so the answer is set up first. Whatever
  // window appears is closed, even one that is no message box, or step() would not come back; in
  // that case the text stays empty.
  qttest::ModalAnswer box([&](QWidget& window) {
    if (auto* message = qobject_cast<QMessageBox*>(&window)) text = message->text();
    window.close();
  });
  step();
  return text;
}

// Grabbed images are measured in device pixels and widget positions in logical ones. At a ratio of
// 1.5 the point (10, 7) becomes (15, 10), the fraction being cut off.
QPoint DevicePoint(QWidget& widget, QPoint logical) {
  const qreal dpr = widget.devicePixelRatioF();
  return QPoint(int(logical.x() * dpr), int(logical.y() * dpr));
}

class QtDialogTest : public testing::Test {
 protected:
  // The order matters: Qt needs its application object before a widget can be made, and the
  // template finder and host must be in place before a test runs its first dialog.
  void SetUp() override {
    qttest::Application();
    platform::SetDialogTemplateFinder(res::FindDialogTemplate);
    host = std::make_unique<qthost::QtHost>();
    platform::SetHost(host.get());
  }
  // Runs before the fixture's members are destroyed, so the platform layer lets go of the host
  // pointer while the host still exists.
  void TearDown() override { platform::SetHost(nullptr); }

  std::unique_ptr<qthost::QtHost> host;
};

// The widget class each kind of control becomes.
bool ShownAs(QWidget& widget, const platform::ControlState& state) {
  switch (state.kind) {
    case ControlKind::Static: return qobject_cast<QLabel*>(&widget);
    case ControlKind::Edit:
      // Single-line and multi-line edits are one control kind; the style bit decides which of two
      // unrelated Qt classes is expected.
      return (state.style & platform::EditMultiline)
                 ? qobject_cast<QPlainTextEdit*>(&widget) != nullptr
                 : qobject_cast<QLineEdit*>(&widget) != nullptr;
    case ControlKind::CheckBox: return qobject_cast<QCheckBox*>(&widget);
    case ControlKind::PushButton: return qobject_cast<QPushButton*>(&widget);
    case ControlKind::ComboBox: return qobject_cast<QComboBox*>(&widget);
    // An up-down has no Qt class of its own to test for. It is recognised by the child button
    // named "up", which the handler test also clicks.
    case ControlKind::UpDown:
      return widget.findChild<QToolButton*>(QStringLiteral("up")) != nullptr;
    case ControlKind::Slider: return qobject_cast<QSlider*>(&widget);
    case ControlKind::ListBox: return qobject_cast<QListWidget*>(&widget);
    // Kinds without a case here pass unchecked, so a new kind of control needs its own line to be
    // tested.
    default: return true;
  }
}

// Every control with an id has its widget, of its kind, where its rectangle says (combo boxes
// take their own height; buddies of aligned up-downs narrow).
void ExpectControlsShown(QWidget& root, const CDialog& dialog) {
  for (const platform::ControlState& state : dialog.Controls()) {
    // This id is shared by controls that nobody addresses, so a lookup by id could not tell them
    // apart.
    if (state.id == platform::IDC_STATIC) continue;
    SCOPED_TRACE(testing::Message()
                 << "dialog " << dialog.GetTemplateId() << " control " << state.id);
    QWidget* widget = Widget(root, state.id);
    // A failed ASSERT leaves only this function: the remaining controls go unchecked, but the
    // caller carries on and still closes its dialog.
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(ShownAs(*widget, state));
    // isHidden tells only whether the widget itself was hidden. isVisible would also be false for
    // controls on a tab that is not in front, and the sheet test checks both pages while one of
    // them is behind.
    EXPECT_EQ(widget->isHidden(), !state.visible);
    const QRect rect(state.rect.left, state.rect.top, state.rect.Width(), state.rect.Height());
    // Edits are left out because a buddy gives up width to its arrows, but their left edge is
    // still compared below.
    if (state.kind != ControlKind::ComboBox && state.kind != ControlKind::UpDown &&
        state.kind != ControlKind::Edit) {
      EXPECT_EQ(widget->geometry(), rect);
    }
    // An aligned up-down is moved into its buddy's edge, so its x differs from the template's.
    if (state.kind != ControlKind::UpDown) {
      EXPECT_EQ(widget->x(), rect.x());
    }
  }
}

// Labels, check boxes and buttons laid out for the handheld's narrower face still show their
// whole text here.
void ExpectLabelsWhole(QWidget& root) {
  for (QLabel* label : root.findChildren<QLabel*>()) {
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    SCOPED_TRACE(text.toStdString());
    if (label->wordWrap()) {
      // The text is wrapped at the label's real width into a practically endless height; the
      // height it comes to must then fit the label. Without wrapping only the width can run out.
      EXPECT_LE(metrics.boundingRect(QRect(0, 0, label->width(), 0x7FFF), Qt::TextWordWrap, text)
                    .height(),
                label->height());
    } else {
      EXPECT_LE(metrics.horizontalAdvance(text), label->width());
    }
  }
  // Full-width kana take more room than the handheld's half-width ones did.
  for (QCheckBox* box : root.findChildren<QCheckBox*>()) {
    SCOPED_TRACE(box->text().toStdString());
    // A check box draws its text after the indicator and a gap, both set by the style, so they
    // take away from the width left for the label.
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    // The & marks a shortcut key and is not drawn, so it must not be measured. remove() changes
    // the string in place, hence the copy.
    EXPECT_LE(indicator + box->fontMetrics().horizontalAdvance(QString(box->text()).remove(u'&')),
              box->width());
  }
  for (QPushButton* button : root.findChildren<QPushButton*>()) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_LE(button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')),
              button->width());
  }
}

// Popup templates only; child templates are sheet pages and have the next test. A new dialog
// object is made for each answer, so no run starts from the state another one left.
TEST_F(QtDialogTest, EveryTemplateShowsItsControlsAndAnswersOkCancelAndEscape) {
  enum class Answer { Ok, CancelButton, Escape };
  for (const platform::DialogTemplate& dialogTemplate : res::AllDialogTemplates()) {
    if (!(dialogTemplate.style & platform::DialogPopup)) continue;
    for (const Answer how : {Answer::Ok, Answer::CancelButton, Answer::Escape}) {
      SCOPED_TRACE(testing::Message() << "dialog " << dialogTemplate.id << " answer " << int(how));
      CDialog dialog(dialogTemplate);
      const int result = RunAnswered(dialog, [&](QtDialog& window) {
        EXPECT_EQ(window.windowTitle(), qthost::ToQString(dialogTemplate.caption));
        ExpectControlsShown(window, dialog);
        ExpectLabelsWhole(window);
        // If this fails, the lambda returns without an answer, and RunAnswered reports the dialog
        // as still open and rejects it.
        ASSERT_NE(window.OkButton(), nullptr);
        switch (how) {
          case Answer::Ok: window.OkButton()->click(); break;
          case Answer::CancelButton: Widget<QPushButton>(window, res::IDC_CANCEL)->click(); break;
          case Answer::Escape: QTest::keyClick(&window, Qt::Key_Escape); break;
        }
      });
      EXPECT_EQ(result, how == Answer::Ok ? platform::IDOK : platform::IDCANCEL);
      // Ending the modal loop must also detach the dialog object from its window, whichever way it
      // was answered.
      EXPECT_FALSE(dialog.IsWindow());
    }
  }
}

// Pages of a sheet, each shown on its own tab; every page's controls once its tab was chosen.
TEST_F(QtDialogTest, PagesOfEveryTemplateShowAsTabsAndTheSheetAnswersOkAndCancel) {
  for (const bool ok : {true, false}) {
    CPropertySheet sheet(u"文書設定");
    // The vector owns the pages; the sheet is handed bare pointers, so the pages have to stay
    // alive until DoModal has returned.
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    for (const platform::DialogTemplate& dialogTemplate : res::AllDialogTemplates()) {
      if (!(dialogTemplate.style & platform::DialogChild)) continue;
      pages.push_back(std::make_unique<CPropertyPage>(dialogTemplate));
      sheet.AddPage(pages.back().get());
    }
    // The tab indexes and captions below rely on there being exactly two child templates, in this
    // order; a third page needs its own checks.
    ASSERT_EQ(pages.size(), 2u);
    const int result = RunAnswered(sheet, [&](QtDialog& window) {
      EXPECT_EQ(window.windowTitle(), QStringLiteral("文書設定"));
      QTabWidget* tabs = window.Tabs();
      ASSERT_NE(tabs, nullptr);
      ASSERT_EQ(tabs->count(), 2);
      EXPECT_EQ(tabs->tabText(0), QStringLiteral("表示"));
      EXPECT_EQ(tabs->tabText(1), QStringLiteral("フォント"));
      // The second page is made only when its tab is chosen.
      EXPECT_EQ(Widget(*tabs->widget(1), res::IDC_FONT_FACE), nullptr);
      tabs->setCurrentIndex(1);
      EXPECT_EQ(sheet.GetActiveIndex(), 1);
      // The first page is checked again from behind the second, so switching tabs must leave its
      // widgets and their places intact.
      for (int i = 0; i < 2; ++i) {
        ExpectControlsShown(*tabs->widget(i), *pages[std::size_t(i)]);
        ExpectLabelsWhole(*tabs->widget(i));
      }
      ASSERT_NE(window.CancelButton(), nullptr);
      EXPECT_EQ(window.CancelButton()->text(), QStringLiteral("キャンセル"));
      (ok ? window.OkButton() : window.CancelButton())->click();
    });
    EXPECT_EQ(result, ok ? platform::IDOK : platform::IDCANCEL);
  }
}

TEST_F(QtDialogTest, TypingPastAnEditsLimitIsCut) {
  CFindDlg find;
  find.m_strFindWhat = u"前の検索";
  const int findResult = RunAnswered(find, [&](QtDialog& window) {
    auto* edit = Widget<QLineEdit>(window, res::IDC_FIND_TEXT);
    ASSERT_NE(edit, nullptr);
    // The old text is chosen first, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("前の検索"));
    // The four old characters are replaced and not added to: 45 typed characters end as 40, the
    // limit, in the widget and in the control alike.
    QTest::keyClicks(edit, QString(45, u'x'));
    EXPECT_EQ(edit->text(), QString(40, u'x'));
    EXPECT_EQ(find.GetDlgItemText(res::IDC_FIND_TEXT), std::u16string(40, u'x'));
    window.OkButton()->click();
  });
  EXPECT_EQ(findResult, platform::IDOK);
  EXPECT_EQ(find.m_strFindWhat, std::u16string(40, u'x'));

  // A multi-line edit refuses what is typed past the limit where it is typed; the tail stays.
  CAppSettingsDlg settings;
  // 128 characters, exactly the limit. The z at the end shows which end loses text: cutting the
  // tail after an insertion would drop it.
  const std::u16string full = std::u16string(127, u'a') + u'z';
  settings.m_strEditorCommand = full;
  const int settingsResult = RunAnswered(settings, [&](QtDialog& window) {
    auto* edit = Widget<QPlainTextEdit>(window, res::IDC_EDITOR_COMMAND);
    ASSERT_NE(edit, nullptr);
    edit->moveCursor(QTextCursor::Start);
    // Typed at the start of a full edit, both letters must be refused; "bb" followed by a cut at
    // 128 would have given a different text.
    QTest::keyClicks(edit, QStringLiteral("bb"));
    EXPECT_EQ(qthost::ToU16(edit->toPlainText()), full);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace removed the z and left 127 characters, so x fills the last place and y is refused.
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(settings.GetDlgItemText(res::IDC_EDITOR_COMMAND), std::u16string(127, u'a') + u'x');
    // Return is the caption's OK here too, not a line break.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(settingsResult, platform::IDOK);
  EXPECT_EQ(settings.m_strEditorCommand, std::u16string(127, u'a') + u'x');
}

TEST_F(QtDialogTest, RefusedValueKeepsTheDialogOpenWithTheValueChosen) {
  CJumpDlg jump;
  const int result = RunAnswered(jump, [&](QtDialog& window) {
    auto* edit = Widget<QLineEdit>(window, res::IDC_JUMP_LINE);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    // The initial 0 is selected when the dialog opens, so typing gives 12 and not 012 or 120.
    QTest::keyClicks(edit, QStringLiteral("12"));
    {
      // An input method event with only preedit text, as sent while kana are still being
      // converted. The committing event that follows puts the text into the edit.
      QInputMethodEvent composing(QStringLiteral("ぎょう"), {});
      QApplication::sendEvent(edit, &composing);
      // What is being composed is not the control's text yet.
      EXPECT_EQ(jump.GetDlgItemText(res::IDC_JUMP_LINE), u"12");
      QInputMethodEvent committed;
      committed.setCommitString(QStringLiteral("行"));
      QApplication::sendEvent(edit, &committed);
    }
    EXPECT_EQ(jump.GetDlgItemText(res::IDC_JUMP_LINE), u"12行");
    // The click returns only when the message box has been closed, so the lines below see the
    // dialog as the refusal left it.
    EXPECT_EQ(MessageDuring([&] { window.OkButton()->click(); }),
              QStringLiteral("Please enter an integer."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(jump.HasEnded());
    // Focus and selection go back to the refused edit, which is why -5 typed below replaces 12行 as
    // a whole. Negative numbers are accepted, so the second attempt closes the dialog.
    EXPECT_EQ(window.focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12行"));
    // Return in the edit is the caption's OK.
    QTest::keyClicks(edit, QStringLiteral("-5"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(jump.m_nLine, -5);
}

// A dialog of every kind of control a user works, recording what its handlers are told.
platform::DialogTemplate WorkedTemplate() {
  using platform::ControlTemplate;
  platform::DialogTemplate t;
  t.id = 900;
  t.caption = u"worked";
  t.fontFace = u"ＭＳ Ｐゴシック";
  t.fontPointSize = 9;
  t.cx = 160;
  t.cy = 120;
  t.style = platform::DialogPopup | platform::DialogCaption | platform::DialogCaptionOk;
  // Edit 13 stands directly before up-down 14 and serves as its buddy. The up-down names no buddy
  // itself, so keep the two together when adding controls.
  t.controls = {
      ControlTemplate{10, ControlKind::ComboBox, u"", {5, 5, 70, 60}, platform::ComboDropDownList},
      ControlTemplate{11, ControlKind::Slider, u"", {5, 22, 80, 10}, platform::SliderNoTicks},
      ControlTemplate{12,
                      ControlKind::ListBox,
                      u"",
                      {5, 36, 70, 40},
                      platform::ListNotify | platform::StyleBorder},
      ControlTemplate{13, ControlKind::Edit, u"", {90, 5, 30, 12}},
      ControlTemplate{14,
                      ControlKind::UpDown,
                      u"",
                      {120, 5, 8, 12},
                      platform::UpDownAutoBuddy | platform::UpDownSetBuddyInt |
                          platform::UpDownAlignRight | platform::UpDownArrowKeys},
      ControlTemplate{15, ControlKind::CheckBox, u"manual", {90, 25, 60, 12}},
      ControlTemplate{16, ControlKind::Static, u"", {90, 40, 60, 10}},
  };
  return t;
}

// Logs commands and scrolls in one list in the order they arrive, so a test can compare both what
// was sent and in which order.
class WorkedDialog : public CDialog {
 public:
  explicit WorkedDialog(const platform::DialogTemplate& t) : CDialog(t) {}
  // The lists are filled before an entry is chosen, and the ranges set before the positions, since
  // a position only makes sense inside its range. Setting up-down 14 to 3 also writes "3" into its
  // buddy.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const char16_t* entry : {u"一", u"二", u"三"}) {
      AddString(10, entry);
      AddString(12, entry);
    }
    SetCurSel(10, 0);
    SetRange(11, 0, 255);
    SetPos(11, 10);
    SetRange(14, 0, 5);
    SetPos(14, 3);
    return TRUE;
  }
  BOOL OnCommand(UINT nID, UINT nCode) override {
    // The closing commands are kept out of the log so that it holds only what the worked controls
    // send.
    if (nID != UINT(platform::IDOK) && nID != UINT(platform::IDCANCEL))
      heard.push_back({nID, nCode});
    // What a handler changes shows at once.
    if (nID == 10 && nCode == platform::CBN_SELCHANGE) SetDlgItemText(16, GetDlgItemText(10));
    return CDialog::OnCommand(nID, nCode);
  }
  void OnHScroll(UINT nID) override { heard.push_back({nID, kHScroll}); }
  void OnVScroll(UINT nID) override { heard.push_back({nID, kVScroll}); }

  // The scroll handlers are given an id but no code, so these two values mark their entries among
  // the notification codes of the commands.
  static constexpr UINT kHScroll = 0x1000, kVScroll = 0x1001;
  std::vector<std::pair<UINT, UINT>> heard;
};

TEST_F(QtDialogTest, WidgetChangesReachTheDialogsHandlersAndItsChangesShow) {
  using Heard = std::vector<std::pair<UINT, UINT>>;
  const platform::DialogTemplate t = WorkedTemplate();
  WorkedDialog dialog(t);
  const int result = RunAnswered(dialog, [&](QtDialog& window) {
    auto* combo = Widget<QComboBox>(window, 10);
    auto* slider = Widget<QSlider>(window, 11);
    auto* list = Widget<QListWidget>(window, 12);
    auto* buddy = Widget<QLineEdit>(window, 13);
    auto* spin = Widget(window, 14);
    auto* manual = Widget<QCheckBox>(window, 15);
    auto* label = Widget<QLabel>(window, 16);
    ASSERT_TRUE(combo && slider && list && buddy && spin && manual && label);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(buddy->text(), QStringLiteral("3"));

    // One key press moves the choice from 0 to 1 and must be reported once. The handler copies the
    // chosen text to label 16, which shows that a control changed inside a handler reaches its
    // widget before the key event returns.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dialog.GetCurSel(10), 1);
    EXPECT_EQ(label->text(), QStringLiteral("二"));
    EXPECT_EQ(dialog.heard, (Heard{{10, platform::CBN_SELCHANGE}}));

    dialog.heard.clear();
    // Changing the Qt slider must update the control's position before the scroll handler runs,
    // and the handler must be told once.
    slider->setValue(200);
    EXPECT_EQ(dialog.GetPos(11), 200);
    EXPECT_EQ(dialog.heard, (Heard{{11, WorkedDialog::kHScroll}}));

    dialog.heard.clear();
    // Index 2 is the third row. The position is taken from the item itself, so the clicks don't
    // depend on the row height.
    const QRect second = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dialog.GetCurSel(12), 2);
    ASSERT_FALSE(dialog.heard.empty());
    // Only the ends of the log are fixed: the choice changes first and the double click comes
    // last. What the extra presses report in between is left open.
    EXPECT_EQ(dialog.heard.front(), std::make_pair(UINT(12), UINT(platform::LBN_SELCHANGE)));
    EXPECT_EQ(dialog.heard.back(), std::make_pair(UINT(12), UINT(platform::LBN_DBLCLK)));

    // The up-down steps its buddy: its arrows, the arrow keys in the buddy, never past
    // its range.
    dialog.heard.clear();
    // From 3 to 4. The buddy's text changes first, so EN_CHANGE from 13 is logged ahead of the
    // scroll from 14, and a scroll handler can already read the new number.
    spin->findChild<QToolButton*>(QStringLiteral("up"))->click();
    EXPECT_EQ(buddy->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog.heard, (Heard{{13, platform::EN_CHANGE}, {14, WorkedDialog::kVScroll}}));
    QTest::keyClick(buddy, Qt::Key_Up);
    // The first key press takes 4 to 5, the top of the range, and the second must change nothing.
    // The down arrow then gives 4 again.
    QTest::keyClick(buddy, Qt::Key_Up);
    EXPECT_EQ(buddy->text(), QStringLiteral("5"));
    spin->findChild<QToolButton*>(QStringLiteral("down"))->click();
    EXPECT_EQ(dialog.GetDlgItemText(13), u"4");
    // Aligned, the arrows sit in the buddy's right edge.
    EXPECT_EQ(spin->geometry().right(), dialog.GetDlgItemRect(13).right - 1);

    // A box the dialog does not toggle stays as its control is.
    manual->click();
    // A QCheckBox flips itself when clicked, so the host has to set it back to the control's
    // state, still 0 because no handler changed it. The click is reported all the same.
    EXPECT_EQ(dialog.IsDlgButtonChecked(15), 0);
    EXPECT_FALSE(manual->isChecked());
    EXPECT_EQ(dialog.heard.back(), std::make_pair(UINT(15), UINT(platform::BN_CLICKED)));
    window.OkButton()->click();
  });
  EXPECT_EQ(result, platform::IDOK);
}

// Samples the middle of the rectangle, away from its border: a rect from (10, 0) to (30, 20) is
// read at (20, 10), or at (40, 20) when the pixel ratio is 2. The mask drops the alpha byte, and
// callers mask qRgb the same way because it sets alpha to 255.
QRgb PixelAt(QWidget& pane, const platform::CRect& rect) {
  const QImage image = qttest::Grab(pane);
  const QPoint at =
      DevicePoint(pane, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  return image.pixel(at) & 0xFFFFFFu;
}

TEST_F(QtDialogTest, ColourSwatchesAreThePaintedColoursAndFollowTheSliders) {
  CColorSettingsDlg colours;
  colours.SetColors(platform::RGB(10, 20, 30), platform::RGB(200, 210, 220));
  const int result = RunAnswered(colours, [&](QtDialog& window) {
    // The swatch rectangles are used directly as positions in the pane, so the pane's origin must
    // stay that of the dialog's controls.
    auto* pane = window.findChild<QWidget*>(QStringLiteral("pane"));
    ASSERT_NE(pane, nullptr);
    const platform::CRect fore = colours.GetDlgItemRect(res::IDC_FORE_SWATCH);
    const platform::CRect back = colours.GetDlgItemRect(res::IDC_BACK_SWATCH);
    EXPECT_EQ(PixelAt(*pane, fore), qRgb(10, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*pane, back), qRgb(200, 210, 220) & 0xFFFFFFu);
    // One channel of each colour is moved, red from 10 to 250 and blue from 220 to 5. The other
    // four values have to stay, which shows that each slider is tied to its own channel and
    // swatch.
    Widget<QSlider>(window, res::IDC_FORE_RED)->setValue(250);
    Widget<QSlider>(window, res::IDC_BACK_BLUE)->setValue(5);
    EXPECT_EQ(PixelAt(*pane, fore), qRgb(250, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*pane, back), qRgb(200, 210, 5) & 0xFFFFFFu);
    window.OkButton()->click();
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(colours.GetForeColor(), platform::RGB(250, 20, 30));
  EXPECT_EQ(colours.GetBackColor(), platform::RGB(200, 210, 5));
}

TEST_F(QtDialogTest, APresetButtonMovesTheSixSlidersAndTheSwatches) {
  CColorSettingsDlg colours;
  const int result = RunAnswered(colours, [&](QtDialog& window) {
    auto* pane = window.findChild<QWidget*>(QStringLiteral("pane"));
    ASSERT_NE(pane, nullptr);
    Widget<QPushButton>(window, res::IDC_PRESET_SEPIA)->click();
    // The sepia preset written out as numbers, text (91, 70, 54) on (244, 236, 216), so a changed
    // preset or two swapped sliders both show up here.
    const std::pair<UINT, int> sliders[] = {
        {res::IDC_FORE_RED, 91},  {res::IDC_FORE_GREEN, 70},  {res::IDC_FORE_BLUE, 54},
        {res::IDC_BACK_RED, 244}, {res::IDC_BACK_GREEN, 236}, {res::IDC_BACK_BLUE, 216},
    };
    for (const auto& [id, value] : sliders)
      EXPECT_EQ(Widget<QSlider>(window, id)->value(), value) << id;
    EXPECT_EQ(PixelAt(*pane, colours.GetDlgItemRect(res::IDC_BACK_SWATCH)),
              qRgb(244, 236, 216) & 0xFFFFFFu);
    // A second preset replaces the first entirely, and OK hands over the colours of the last one
    // pressed.
    Widget<QPushButton>(window, res::IDC_PRESET_DARK)->click();
    EXPECT_EQ(PixelAt(*pane, colours.GetDlgItemRect(res::IDC_FORE_SWATCH)),
              qRgb(220, 220, 220) & 0xFFFFFFu);
    window.OkButton()->click();
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(colours.GetForeColor(), kDarkPreset.clrFore);
  EXPECT_EQ(colours.GetBackColor(), kDarkPreset.clrBack);
}

TEST_F(QtDialogTest, DialogOpenedFromAHandlerRunsOverItsDialog) {
  CAppSettingsDlg settings;
  settings.m_clrFore = platform::RGB(0, 0, 0);
  settings.m_clrBack = platform::RGB(255, 255, 255);
  const int result = RunAnswered(settings, [&](QtDialog& outer) {
    bool inner = false;
    // Set up while the outer dialog's loop is already running, so it answers the next modal
    // window, the one the colour button opens.
    qttest::ModalAnswer colour([&](QWidget& window) {
      auto* shown = qobject_cast<QtDialog*>(&window);
      if (!shown) {
        window.close();
        return;
      }
      // The inner dialog must be parented to the dialog it was opened from and not to the main
      // window, so that it stays above it.
      inner = shown->parentWidget() == &outer;
      Widget<QSlider>(*shown, res::IDC_FORE_GREEN)->setValue(128);
      shown->OkButton()->click();
    });
    // The click runs the handler, and with it the whole inner dialog, before it returns; the
    // checks below therefore see the outer dialog after the inner one has closed.
    Widget<QPushButton>(outer, res::IDC_COLOR_BUTTON)->click();
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer.isVisible());
    Widget<QPushButton>(outer, res::IDC_CANCEL)->click();
  });
  EXPECT_EQ(result, platform::IDCANCEL);
  // OK in the inner dialog writes its colour straight into the member, so (0, 128, 0) remains
  // although the outer dialog was cancelled.
  EXPECT_EQ(settings.m_clrFore, platform::RGB(0, 128, 0));
}

TEST_F(QtDialogTest, SheetTabsSwitchPagesAndARefusedPageKeepsItsTab) {
  CTanzakuPropSheet sheet(u"文書設定");
  // One number holds more than the direction: layout 4 shows as direction index 1, and changing
  // just the direction to 0 makes it 1 by the end of the test.
  sheet.m_pageDisp.m_nLayout = 4;
  sheet.m_pageFont.m_nFontSize = 16;
  sheet.m_pageFont.m_nRubySize = 8;
  sheet.m_pageFont.m_nLineSpacing = 4;
  const int result = RunAnswered(sheet, [&](QtDialog& window) {
    QTabWidget* tabs = window.Tabs();
    ASSERT_NE(tabs, nullptr);
    auto* direction = Widget<QComboBox>(*tabs->widget(0), res::IDC_DIRECTION);
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->currentIndex(), 1);
    QTest::keyClick(direction, Qt::Key_Up);
    EXPECT_EQ(sheet.m_pageDisp.GetCurSel(res::IDC_DIRECTION), 0);

    tabs->setCurrentIndex(1);
    auto* size = Widget<QLineEdit>(*tabs->widget(1), res::IDC_FONT_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("16"));
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("99"));
    // Leaving a page validates it first. 99 is outside 6 to 24, so the tab bar, which has already
    // moved, must be put back to index 1 together with the sheet's active page.
    EXPECT_EQ(MessageDuring([&] { tabs->setCurrentIndex(0); }),
              QStringLiteral("Please enter an integer between 6 and 24."));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // OK validates the page in front as well, so the same message appears and the sheet stays
    // open.
    EXPECT_EQ(MessageDuring([&] { window.OkButton()->click(); }),
              QStringLiteral("Please enter an integer between 6 and 24."));
    EXPECT_TRUE(window.isVisible());
    // The refused edit has the focus with its text chosen: typing replaces it.
    QTest::keyClicks(size, QStringLiteral("12"));
    // 12 is within the range, so the same switch now goes through, and the value is kept for the
    // OK pressed on the other page.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    window.OkButton()->click();
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_EQ(sheet.m_pageFont.m_nFontSize, 12);
  EXPECT_EQ(sheet.m_pageDisp.m_nLayout, 1);
}

// A frame with a view that records the keys and taps that reach it.
class InputView : public CView {
 public:
  void OnKeyDown(UINT nChar, UINT, UINT) override { keys.push_back(nChar); }
  void OnLButtonDown(UINT, platform::CPoint) override { ++taps; }
  std::vector<UINT> keys;
  int taps = 0;
};

// Sends the same key and click twice, during a dialog and after it. The second round proves that
// the input would have arrived, so the silence of the first is due to the dialog.
TEST_F(QtDialogTest, TheMainWindowTakesNoInputWhileADialogRuns) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.Create(nullptr));
  ASSERT_TRUE(frame.CreateView(std::make_unique<InputView>(), nullptr));
  frame.ShowWindow();
  ASSERT_NE(host->Window(), nullptr);
  // Lets Qt handle the pending show events, so that the window is up before focus is set and input
  // sent.
  qttest::Pump();
  // The view was moved into the frame, so it is reached through the frame; the cast holds because
  // CreateView was given an InputView.
  auto& view = *static_cast<InputView*>(frame.GetActiveView());
  qthost::MainWindow& main = *host->Window();
  qthost::PageWidget& page = *main.Page();
  page.setFocus();
  // Input is sent to the native window and not to the page widget. Events sent straight to a
  // widget would skip Qt's check for a blocking modal window, and the test would fail to see the
  // blocking.
  QWindow* mainWindow = main.windowHandle();
  ASSERT_NE(mainWindow, nullptr);
  // Clicks on the window take window coordinates, so the middle of the page is converted from the
  // page's own.
  const QPoint inPage = page.mapTo(&main, page.rect().center());
  const auto keyAndTap = [&] {
    QTest::keyClick(mainWindow, Qt::Key_Space);
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, inPage);
  };

  CJumpDlg jump;
  const int result = RunAnswered(jump, [&](QtDialog& window) {
    EXPECT_EQ(window.parentWidget(), &main);
    EXPECT_FALSE(frame.IsWindowEnabled());
    keyAndTap();
    EXPECT_TRUE(view.keys.empty());
    EXPECT_EQ(view.taps, 0);
    window.OkButton()->click();
  });
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_TRUE(frame.IsWindowEnabled());
  // Without the dialog the same input reaches the view.
  keyAndTap();
  // Exactly one space key and, below, one tap: what was sent during the dialog has been dropped,
  // not held back and delivered once it closed.
  EXPECT_EQ(view.keys, std::vector<UINT>{0x20});
  EXPECT_EQ(view.taps, 1);
  // The frame is taken down while the host is still set; TearDown removes the host right after
  // this.
  frame.DestroyWindow();
}

}  // namespace
