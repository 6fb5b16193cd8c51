/*
 * Maps each kind of dialog control to a Qt widget and keeps the two in step. AdapterFor picks the
 * row for a kind; its Make builds the widget on the site's pane and connects its signals, and its
 * Show copies the dialog's ControlState into the widget. User input goes the other way, as a
 * UserInput passed to ControlSite::Act with the control's index. Some Qt signals also fire when
 * code changes a widget, so Show compares first and writes just what differs; otherwise a refresh
 * would come back as input. The connected lambdas hold the site by reference, so it has to outlive
 * the widgets.
 */
#include "host/qt/ControlAdapter.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextCursor>
#include <QToolButton>

#include <climits>
#include <iterator>

#include "host/qt/QtText.h"

namespace qthost {

using platform::ControlKind;
using platform::ControlState;
using platform::UserInput;

namespace {

// What a combo box's style leaves around the chosen entry's text inside its field.
constexpr int kComboTextMargins = 4;

// The system's limit for an edit the dialog has not limited.
constexpr int kDefaultEditLimit = 32767;

// These three build what Act receives: the code that the kind's entry gives for a press or a new
// value, then the text, then the number. The part that does not apply stays empty or 0.
UserInput Pressed(ControlKind kind) { return {platform::UseOf(kind).press, {}, 0}; }
UserInput Valued(ControlKind kind, int value) { return {platform::UseOf(kind).value, {}, value}; }
UserInput Typed(ControlKind kind, std::u16string text) {
  return {platform::UseOf(kind).value, std::move(text), 0};
}

// Whether a combo or list widget shows exactly these entries.
template <class TextAt>
bool ShowsItems(int count, TextAt textAt, const std::vector<std::u16string>& items) {
  // Comparing the count first keeps textAt from being asked for a row that is not there. Order
  // matters: the same entries in another order count as different.
  if (count != int(items.size())) return false;
  for (int i = 0; i < count; ++i) {
    if (textAt(i) != ToQString(items[std::size_t(i)])) return false;
  }
  return true;
}

// A multi-line edit holds CR LF line ends, as the system's does; Qt's text has LF.
QString ToWidgetText(std::u16string_view text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// The inverse of ToWidgetText for text with CR LF ends. "a\nb" has 3 characters in the widget and
// 4 here, and this longer form is what the text limit counts.
std::u16string FromWidgetText(QString text) {
  text.replace(u'\n', QStringLiteral("\r\n"));
  return ToU16(text);
}

int PixelMetric(ControlSite& site, QStyle::PixelMetric metric, QWidget& widget) {
  return site.Pane().style()->pixelMetric(metric, nullptr, &widget);
}

// A button a click presses.
template <class Button>
QWidget* MakeButton(ControlSite& site, std::size_t index, const ControlState& state) {
  // The pane owns the button. The kind is copied into the lambda because `state` is a reference
  // that need not last beyond this call.
  auto* button = new Button(&site.Pane());
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [&site, index, kind = state.kind] { site.Act(index, Pressed(kind)); });
  return button;
}

// The button's text, drawn narrower when it is wider than what `frame` pixels leave of it.
void ShowButtonText(ControlSite& site, QAbstractButton& button, const ControlState& state,
                    int frame) {
  const QString text = ToQString(state.text);
  if (button.text() == text) return;
  button.setText(text);
  // The fit uses the button's width at this moment and runs when the text changes, so the button
  // needs its place before its text is first shown.
  site.FitText(button, {text}, button.width() - frame);
}

struct StaticAdapter {
  static QWidget* Make(ControlSite& site, std::size_t, const ControlState&) {
    auto* label = new QLabel(&site.Pane());
    // Without this QLabel would guess the format and could render text that looks like markup
    // instead of showing it as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  static void Show(ControlSite& site, QWidget& widget, const ControlState& state) {
    auto& label = static_cast<QLabel&>(widget);
    const QString text = ToQString(state.text);
    if (label.text() == text) return;
    label.setText(text);
    // A label one line high stays one line; a taller one wraps its words.
    const bool wrap = widget.height() >= 2 * site.Pane().fontMetrics().height();
    // With a font 16 pixels high, a label of 31 pixels stays on one line and one of 32 wraps.
    label.setWordWrap(wrap);
    site.FitText(widget, {text}, widget.width(), wrap);
  }
};

struct EditAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    // The style picks one of two widget classes here, and Show tells them apart again by their
    // type.
    if (state.style & platform::EditMultiline) return MakeMultiline(site, index, state);
    auto* edit = new QLineEdit(&site.Pane());
    // The pattern also accepts empty text, so the user can clear the field; a minus sign is
    // refused.
    if (state.style & platform::EditNumber) {
      edit->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    // textEdited reports the user's changes and not setText, so Show cannot set it off.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [&site, index, kind = state.kind](const QString& text) {
                       site.Act(index, Typed(kind, ToU16(text)));
                     });
    return edit;
  }

  static void Show(ControlSite&, QWidget& widget, const ControlState& state) {
    if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
      const QString text = ToQString(state.text);
      // A text longer than the limit (set before the limit was) is shown whole, as the system
      // does; typing is still held to the limit by the dialog.
      const int limit = state.limitText > 0 ? state.limitText : kDefaultEditLimit;
      // With a limit of 10, a text of 14 characters gives a maximum of 14 and a text of 3 gives
      // 10. The maximum is set before the text because QLineEdit cuts what exceeds it.
      const int most = std::max(limit, int(text.size()));
      if (line->maxLength() != most) line->setMaxLength(most);
      if (line->text() != text) line->setText(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(&widget)) {
      const QString shown = ToWidgetText(state.text);
      if (multi->toPlainText() != shown) {
        // setPlainText puts the cursor back at the start, so its place is saved and restored, held
        // to the length of the new text.
        const int at = multi->textCursor().position();
        multi->setPlainText(shown);
        QTextCursor cursor = multi->textCursor();
        cursor.setPosition(std::min(at, int(shown.size())));
        multi->setTextCursor(cursor);
      }
    }
  }

 private:
  static QWidget* MakeMultiline(ControlSite& site, std::size_t index, const ControlState& state) {
    auto* edit = new QPlainTextEdit(&site.Pane());
    // Tab moves on to the next control, as in the rest of a dialog, instead of entering a tab
    // character.
    edit->setTabChangesFocus(true);
    edit->setVerticalScrollBarPolicy(
        (state.style & platform::StyleVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(
        (state.style & platform::StyleHScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Without automatic horizontal scrolling, lines wrap at the widget's width.
    edit->setLineWrapMode((state.style & platform::EditAutoHScroll) ? QPlainTextEdit::NoWrap
                                                                    : QPlainTextEdit::WidgetWidth);
    site.WatchKeys(*edit);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [&site, index, edit, kind = state.kind] {
                       const CDialog& dialog = site.Dialog();
                       // textChanged also follows setPlainText, so it can come when the dialog has
                       // no window or no control at this index.
                       if (!dialog.IsWindow() || index >= dialog.Controls().size()) return;
                       // Trimming comes before the report, so the dialog receives the text as it
                       // stands after the cut.
                       TrimToLimit(*edit, dialog.Controls()[index].limitText);
                       site.Act(index, Typed(kind, FromWidgetText(edit->toPlainText())));
                     });
    return edit;
  }

  static void TrimToLimit(QPlainTextEdit& edit, int limit) {
    // A limit of 0 or less means no limit here. The length counts each line end as two characters,
    // as the dialog's text does.
    if (limit <= 0 || FromWidgetText(edit.toPlainText()).size() <= std::size_t(limit)) return;
    // What was just typed or pasted goes again, as the system refuses characters past the limit.
    const QSignalBlocker blocker(&edit);
    QTextCursor cursor = edit.textCursor();
    // With a selection, deletePreviousChar would remove all of it instead of one character.
    cursor.clearSelection();
    // With a limit of 5, "ab\ncd" counts as 6, so one character before the cursor goes. Deleting
    // stops at the start of the text, and what stands behind the cursor is kept.
    while (cursor.position() > 0 &&
           FromWidgetText(edit.toPlainText()).size() > std::size_t(limit)) {
      cursor.deletePreviousChar();
    }
    edit.setTextCursor(cursor);
  }
};

struct CheckBoxAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    return MakeButton<QCheckBox>(site, index, state);
  }
  static void Show(ControlSite& site, QWidget& widget, const ControlState& state) {
    auto& box = static_cast<QCheckBox&>(widget);
    // The indicator and the gap beside it are not available to the text.
    ShowButtonText(site, box, state,
                   PixelMetric(site, QStyle::PM_IndicatorWidth, widget) +
                       PixelMetric(site, QStyle::PM_CheckBoxLabelSpacing, widget));
    // Just the value 1 shows as checked. Qt toggles the box by itself on a click, so this also
    // brings it back in line when the dialog's state says otherwise; setChecked does not emit
    // clicked.
    if (box.isChecked() != (state.check == 1)) box.setChecked(state.check == 1);
  }
};

struct PushButtonAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    return MakeButton<QPushButton>(site, index, state);
  }
  static void Show(ControlSite& site, QWidget& widget, const ControlState& state) {
    // The frame is taken off twice, for the left and the right edge.
    ShowButtonText(site, static_cast<QPushButton&>(widget), state,
                   PixelMetric(site, QStyle::PM_ButtonMargin, widget) +
                       2 * PixelMetric(site, QStyle::PM_DefaultFrameWidth, widget));
  }
};

struct ComboBoxAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    auto* combo = new QComboBox(&site.Pane());
    // activated comes from the user's choice, even of the entry already chosen, and not from
    // setCurrentIndex in Show.
    QObject::connect(
        combo, &QComboBox::activated, combo,
        [&site, index, kind = state.kind](int entry) { site.Act(index, Valued(kind, entry)); });
    return combo;
  }
  static void Show(ControlSite& site, QWidget& widget, const ControlState& state) {
    auto& combo = static_cast<QComboBox&>(widget);
    const bool same = ShowsItems(
        combo.count(), [&combo](int i) { return combo.itemText(i); }, state.items);
    if (!same) {
      combo.clear();
      for (const auto& item : state.items) combo.addItem(ToQString(item));
      // The drop-down's height in the template is the height of the open list.
      const int rows = (state.rect.Height() - combo.sizeHint().height()) /
                       std::max(1, site.Pane().fontMetrics().height());
      // A template 120 pixels high, a closed box of 24 and a font of 16 give (120 - 24) / 16 = 6
      // rows. A template no taller than the closed box still gets one.
      combo.setMaxVisibleItems(std::max(1, rows));
    }
    // Refilling an empty combo makes Qt select entry 0, so the index can already match while the
    // text is new; `same` makes sure that text is fitted too.
    if (combo.currentIndex() != state.curSel || !same) {
      combo.setCurrentIndex(state.curSel);
      QStyleOptionComboBox option;
      option.initFrom(&combo);
      const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, &combo);
      site.FitText(widget, {combo.currentText()}, field.width() - kComboTextMargins);
    }
    // Its place: its own height, wherever the open list reaches.
    const QRect r = ToQRect(state.rect);
    // For a template 120 high and a size hint of 24, the widget becomes 24 high; a template
    // smaller than the hint keeps its own height.
    const int height = std::min(r.height(), widget.sizeHint().height());
    if (widget.height() != height) widget.setGeometry(r.x(), r.y(), r.width(), height);
  }
};

struct UpDownAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    const bool horizontal = (state.style & platform::UpDownHorizontal) != 0;
    auto* arrows = new QWidget(&site.Pane());
    auto* layout =
        new QBoxLayout(horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, arrows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The up button is added first, which puts it on top, or on the right in the horizontal layout
    // that runs from right to left.
    for (const int direction : {1, -1}) {
      auto* button = new QToolButton(arrows);
      button->setObjectName(direction > 0 ? QStringLiteral("up") : QStringLiteral("down"));
      button->setArrowType(horizontal ? (direction > 0 ? Qt::RightArrow : Qt::LeftArrow)
                                      : (direction > 0 ? Qt::UpArrow : Qt::DownArrow));
      // Held down it keeps stepping; it never takes the focus from the buddy.
      button->setAutoRepeat(true);
      button->setFocusPolicy(Qt::NoFocus);
      // The arrows' own size hints are ignored, so both buttons shrink and grow with the space the
      // template gives the control.
      button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      button->setMinimumSize(1, 1);
      layout->addWidget(button);
      // With auto-repeat on, clicked is emitted again for every repeat, so a held arrow takes one
      // step at a time.
      QObject::connect(button, &QToolButton::clicked, button,
                       [&site, index, direction] { StepUpDown(site, index, direction); });
    }
    return arrows;
  }
  // The position shows in the buddy.
  static void Show(ControlSite&, QWidget&, const ControlState&) {}
};

struct SliderAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    const bool vertical = (state.style & platform::SliderVertical) != 0;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, &site.Pane());
    slider->setTickPosition((state.style & platform::SliderNoTicks) ? QSlider::NoTicks
                            : vertical                              ? QSlider::TicksRight
                                                                    : QSlider::TicksBelow);
    // The system's vertical trackbar has its low end at the top.
    slider->setInvertedAppearance(vertical);
    slider->setInvertedControls(vertical);
    // valueChanged also follows setRange and setValue, not just the user's dragging; the
    // comparisons in Show hold that to real changes.
    QObject::connect(
        slider, &QSlider::valueChanged, slider,
        [&site, index, kind = state.kind](int value) { site.Act(index, Valued(kind, value)); });
    return slider;
  }
  static void Show(ControlSite&, QWidget& widget, const ControlState& state) {
    auto& slider = static_cast<QSlider&>(widget);
    // The dialog's bounds may be reversed, but QSlider needs the smaller one first: 10 and 0
    // become the range 0 to 10.
    const int low = std::min(state.lower, state.upper), high = std::max(state.lower, state.upper);
    // The range has to be set before the position, which QSlider clamps to it. For the page step,
    // 0 to 100 gives 20, and 0 to 3 gives 1 because the division yields 0.
    if (slider.minimum() != low || slider.maximum() != high) {
      slider.setRange(low, high);
      // The system's trackbar pages by a fifth of its range.
      slider.setPageStep(std::max(1, (high - low) / 5));
    }
    if (slider.value() != state.pos) slider.setValue(state.pos);
  }
};

struct ListBoxAdapter {
  static QWidget* Make(ControlSite& site, std::size_t index, const ControlState& state) {
    auto* list = new QListWidget(&site.Pane());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    if (!(state.style & platform::StyleBorder)) list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(
        (state.style & platform::StyleVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const ControlKind kind = state.kind;
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [&site, index, kind, list] {
      const QList<QListWidgetItem*> chosen = list->selectedItems();
      // Clearing or refilling the list also changes the selection; an empty one is not reported as
      // a choice.
      if (chosen.isEmpty()) return;
      site.Act(index, Valued(kind, list->row(chosen.front())));
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [&site, index, kind] { site.Act(index, Pressed(kind)); });
    return list;
  }
  static void Show(ControlSite&, QWidget& widget, const ControlState& state) {
    auto& list = static_cast<QListWidget&>(widget);
    if (!ShowsItems(
            list.count(), [&list](int i) { return list.item(i)->text(); }, state.items)) {
      list.clear();
      for (const auto& item : state.items) list.addItem(ToQString(item));
    }
    // Read after a possible refill, which drops the selection, so the dialog's choice is then set
    // again. No selection counts as -1, matching a negative curSel.
    const QList<QListWidgetItem*> chosen = list.selectedItems();
    const int shownRow = chosen.isEmpty() ? -1 : list.row(chosen.front());
    if (shownRow == state.curSel) return;
    if (state.curSel < 0) {
      list.clearSelection();
    } else {
      // Moves the current row along with the selection, so the arrow keys go on from the chosen
      // entry.
      list.setCurrentRow(state.curSel, QItemSelectionModel::ClearAndSelect);
    }
  }
};

struct GroupBoxAdapter {
  static QWidget* Make(ControlSite& site, std::size_t, const ControlState&) {
    return new QGroupBox(&site.Pane());
  }
  static void Show(ControlSite&, QWidget& widget, const ControlState& state) {
    auto& box = static_cast<QGroupBox&>(widget);
    // The title is all that is synchronised; a group box reports no input.
    if (const QString text = ToQString(state.text); box.title() != text) box.setTitle(text);
  }
};

struct OwnerDrawAdapter {
  // The dialog paints its rectangle; the pane's image shows through the bare widget.
  static QWidget* Make(ControlSite& site, std::size_t, const ControlState&) {
    return new QWidget(&site.Pane());
  }
  static void Show(ControlSite&, QWidget&, const ControlState&) {}
};

// Makes a table row from any type with static Make and Show functions of these signatures, without
// an object of that type.
template <class Adapter>
constexpr ControlAdapter Row(ControlKind kind) {
  return {kind, &Adapter::Make, &Adapter::Show};
}

constexpr ControlAdapter kAdapters[] = {
    Row<StaticAdapter>(ControlKind::Static),       Row<EditAdapter>(ControlKind::Edit),
    Row<CheckBoxAdapter>(ControlKind::CheckBox),   Row<PushButtonAdapter>(ControlKind::PushButton),
    Row<ComboBoxAdapter>(ControlKind::ComboBox),   Row<UpDownAdapter>(ControlKind::UpDown),
    Row<SliderAdapter>(ControlKind::Slider),       Row<ListBoxAdapter>(ControlKind::ListBox),
    Row<OwnerDrawAdapter>(ControlKind::OwnerDraw), Row<GroupBoxAdapter>(ControlKind::GroupBox),
};
// This compares the counts, so the table must hold one row per kind and none twice. The order is
// free, since AdapterFor searches by kind.
static_assert(std::size(kAdapters) == std::size(platform::kControlUses),
              "every kind the framework lists has its adapter");

}  // namespace

const ControlAdapter& AdapterFor(ControlKind kind) {
  for (const ControlAdapter& adapter : kAdapters)
    if (adapter.kind == kind) return adapter;
  // Static, because the function returns a reference to it. A kind without a row gets a bare
  // widget that shows nothing and reports nothing.
  static constexpr ControlAdapter kBare = Row<OwnerDrawAdapter>(ControlKind::OwnerDraw);
  return kBare;
}

void StepUpDown(ControlSite& site, std::size_t index, int direction) {
  CDialog& dialog = site.Dialog();
  // A held arrow repeats on a timer, so a step can come when the dialog's window is already gone.
  if (!dialog.IsWindow() || index >= dialog.Controls().size()) return;
  const ControlState& state = dialog.Controls()[index];
  // The up arrow moves from the lower end of the range towards the upper one.
  const long long step = (state.upper >= state.lower ? 1 : -1) * direction;
  // Added as long long so that a step beyond INT_MAX cannot overflow before the clamp. With a
  // lower end of 10 and an upper end of 0, the up arrow asks for 4 after 5. The clamp is to int
  // and not to the control's range.
  const long long wanted = std::clamp<long long>(dialog.GetPos(state.id) + step, INT_MIN, INT_MAX);
  site.Act(index, Valued(state.kind, int(wanted)));
}

}  // namespace qthost
