#include "host/qt/QtDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <map>

#include "host/qt/MainWindow.h"
#include "host/qt/QtHost.h"
#include "host/qt/QtText.h"
#include "platform/Dialog.h"
#include "platform/Font.h"
#include "platform/FontEngine.h"
#include "platform/PropertySheet.h"
#include "platform/WindowSurface.h"

namespace qthost {

using platform::ControlKind;
using platform::ControlState;

namespace {

// Dialogs on screen now, innermost last: one opened from a handler sits over the one before.
std::vector<QtDialog*> g_running;

// The index of a control in its dialog, on the widget that shows it.
constexpr char kControlIndex[] = "tanzakuControlIndex";

// The narrowest a text is drawn to fit its control, in percent of the font's width.
constexpr int kNarrowest = 70;

// What a combo box's style leaves around the chosen entry's text inside its field.
constexpr int kComboTextMargins = 4;

// The system's limit for an edit the dialog has not limited.
constexpr int kDefaultEditLimit = 32767;

// The family a dialog's face is drawn with: the face itself when Qt has it, else the family
// fontconfig gives for it with Japanese text in mind, as the reader's own fonts are matched.
QString DrawnFamily(const std::u16string& face) {
  static std::map<std::u16string, QString> known;
  if (const auto it = known.find(face); it != known.end()) return it->second;
  QString family = ToQString(face);
  if (!QFontDatabase::hasFamily(family)) {
    platform::LOGFONT request;
    request.lfHeight = 16;
    platform::SetFaceName(request, face);
    platform::CFont font;
    family = font.CreateFontIndirect(request) && font.Instance()
                 ? QString::fromStdString(font.Instance()->FamilyName())
                 : QString();
  }
  known.emplace(face, family);
  return family;
}

QFont TemplateFont(const platform::DialogTemplate* dialogTemplate) {
  QFont font = QApplication::font();
  if (!dialogTemplate) return font;
  if (!dialogTemplate->fontFace.empty()) {
    if (const QString family = DrawnFamily(dialogTemplate->fontFace); !family.isEmpty()) {
      font.setFamilies({family, font.family()});
    }
  }
  if (dialogTemplate->fontPointSize > 0) font.setPointSize(dialogTemplate->fontPointSize);
  return font;
}

// Dialog units come from the font as the system measures it: the average width of the Latin
// letters (rounded) and the cell height.
void SetBaseUnits(CDialog& dialog) {
  const QFontMetrics metrics(TemplateFont(dialog.GetTemplate()));
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  dialog.SetDialogBaseUnits(std::max(1, (letters / 26 + 1) / 2), std::max(1, metrics.height()));
}

QSize ClientSize(const CDialog& dialog) {
  const platform::DialogTemplate* dialogTemplate = dialog.GetTemplate();
  if (!dialogTemplate) return QSize(0, 0);
  const platform::CRect r = dialog.MapDialogRect({0, 0, dialogTemplate->cx, dialogTemplate->cy});
  return QSize(std::max(0, r.Width()), std::max(0, r.Height()));
}

QRect ToQRect(const platform::CRect& r) {
  return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
}

// Whether a combo or list widget shows exactly these entries.
template <class TextAt>
bool ShowsItems(int count, TextAt textAt, const std::vector<std::u16string>& items) {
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

std::u16string FromWidgetText(QString text) {
  text.replace(u'\n', QStringLiteral("\r\n"));
  return ToU16(text);
}

platform::COLORREF ToColorRef(const QColor& color) {
  return platform::RGB(std::uint8_t(color.red()), std::uint8_t(color.green()),
                       std::uint8_t(color.blue()));
}

}  // namespace

// One dialog's controls (a dialog, or one page of a sheet) as widgets over the image of what
// the dialog paints itself.
class ControlPane final : public QWidget {
 public:
  ControlPane(QtDialog& owner, CDialog& dialog, QWidget* parent);

  QWidget* WidgetOf(UINT nID) const;
  // The widget the focus goes to first: the dialog's choice, else the first control that takes it.
  QWidget* FirstFocus() const;

  // A control the dialog sent the focus to during an action (a refused value) gets it, its text
  // chosen so that typing replaces it. Before each action the last request is spent.
  void ForgetFocus() { m_dialog.GotoDlgCtrl(platform::IDC_STATIC); }
  void FollowFocus();
  // The widgets shown again when the controls changed.
  void Sync();
  // What the dialog paints, drawn again when it asked for it (and the first time).
  void NoteInvalid() { m_bRepaint = m_bRepaint || m_dialog.IsInvalid(); }
  void RepaintIfAsked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Make(std::size_t index, const ControlState& state);
  void AlignUpDown(std::size_t index, const ControlState& state);
  void SyncControl(std::size_t index);
  // Gives `widget` the pane's font, narrowed as far as needed for each of `texts` to fit `room`
  // pixels wide (and, wrapped, the widget's height).
  void FitText(QWidget& widget, const QStringList& texts, int room, bool wrap = false);
  // A user action on the control at `index`: afterwards its widget shows its control whether or
  // not anything changed (a check box the dialog did not toggle, text cut at the limit).
  void Do(std::size_t index, const std::function<void()>& action);
  void Step(std::size_t index, int direction);
  void TrimToLimit(QPlainTextEdit& edit, int limit);
  bool Valid(std::size_t index) const {
    return m_dialog.IsWindow() && index < m_dialog.Controls().size();
  }

  QtDialog& m_owner;
  CDialog& m_dialog;                   // borrowed: the owner's dialog or one of its pages
  std::vector<QWidget*> m_widgets;     // by control index; children of the pane
  std::vector<std::size_t> m_buddyOf;  // by control index of a buddy edit: its up-down, or npos
  unsigned m_serial = 0;
  bool m_bRepaint = true;
  QImage m_image;
};

ControlPane::ControlPane(QtDialog& owner, CDialog& dialog, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_dialog(dialog) {
  setObjectName(QStringLiteral("pane"));
  setFont(TemplateFont(dialog.GetTemplate()));
  setFixedSize(ClientSize(dialog));
  const auto& controls = dialog.Controls();
  m_widgets.reserve(controls.size());
  m_buddyOf.assign(controls.size(), std::size_t(-1));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    QWidget* widget = Make(i, controls[i]);
    widget->setProperty(kControlIndex, qulonglong(i));
    if (controls[i].id != platform::IDC_STATIC)
      widget->setObjectName(QString::number(controls[i].id));
    widget->setGeometry(ToQRect(controls[i].rect));
    m_widgets.push_back(widget);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind == ControlKind::UpDown) AlignUpDown(i, controls[i]);
    // A group box frames the controls inside it; it must not cover them.
    if (controls[i].kind == ControlKind::GroupBox) m_widgets[i]->lower();
  }
  m_serial = dialog.StateSerial();
  for (std::size_t i = 0; i < controls.size(); ++i) SyncControl(i);
  RepaintIfAsked();
}

QWidget* ControlPane::Make(std::size_t index, const ControlState& state) {
  const UINT id = state.id;
  switch (state.kind) {
    case ControlKind::Static: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::Edit: {
      if (state.style & platform::EditMultiline) {
        auto* edit = new QPlainTextEdit(this);
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy((state.style & platform::StyleVScroll)
                                             ? Qt::ScrollBarAlwaysOn
                                             : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((state.style & platform::StyleHScroll)
                                               ? Qt::ScrollBarAlwaysOn
                                               : Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode((state.style & platform::EditAutoHScroll)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        edit->installEventFilter(this);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, index, id, edit] {
          if (!Valid(index)) return;
          TrimToLimit(*edit, m_dialog.Controls()[index].limitText);
          const std::u16string text = FromWidgetText(edit->toPlainText());
          Do(index, [&] { m_dialog.UserSetText(id, text); });
        });
        return edit;
      }
      auto* edit = new QLineEdit(this);
      if (state.style & platform::EditNumber) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      connect(edit, &QLineEdit::textEdited, this, [this, index, id](const QString& text) {
        Do(index, [&] { m_dialog.UserSetText(id, ToU16(text)); });
      });
      return edit;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(this);
      connect(box, &QCheckBox::clicked, this,
              [this, index, id] { Do(index, [&] { m_dialog.UserClick(id); }); });
      return box;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(this);
      connect(button, &QPushButton::clicked, this,
              [this, index, id] { Do(index, [&] { m_dialog.UserClick(id); }); });
      return button;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(this);
      connect(combo, &QComboBox::activated, this,
              [this, index, id](int entry) { Do(index, [&] { m_dialog.UserSelect(id, entry); }); });
      return combo;
    }
    case ControlKind::UpDown: {
      const bool horizontal = (state.style & platform::UpDownHorizontal) != 0;
      auto* arrows = new QWidget(this);
      auto* layout =
          new QBoxLayout(horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, arrows);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      for (const int direction : {1, -1}) {
        auto* button = new QToolButton(arrows);
        button->setObjectName(direction > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        button->setArrowType(horizontal ? (direction > 0 ? Qt::RightArrow : Qt::LeftArrow)
                                        : (direction > 0 ? Qt::UpArrow : Qt::DownArrow));
        // Held down it keeps stepping; it never takes the focus from the buddy.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        button->setMinimumSize(1, 1);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, index, direction] { Step(index, direction); });
      }
      return arrows;
    }
    case ControlKind::Slider: {
      const bool vertical = (state.style & platform::SliderVertical) != 0;
      auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, this);
      slider->setTickPosition((state.style & platform::SliderNoTicks) ? QSlider::NoTicks
                              : vertical                              ? QSlider::TicksRight
                                                                      : QSlider::TicksBelow);
      // The system's vertical trackbar has its low end at the top.
      slider->setInvertedAppearance(vertical);
      slider->setInvertedControls(vertical);
      connect(slider, &QSlider::valueChanged, this,
              [this, index, id](int value) { Do(index, [&] { m_dialog.UserSetPos(id, value); }); });
      return slider;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(this);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);
      if (!(state.style & platform::StyleBorder)) list->setFrameShape(QFrame::NoFrame);
      list->setVerticalScrollBarPolicy(
          (state.style & platform::StyleVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      connect(list, &QListWidget::itemSelectionChanged, this, [this, index, id, list] {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        if (chosen.isEmpty()) return;
        const int row = list->row(chosen.front());
        Do(index, [&] { m_dialog.UserSelect(id, row); });
      });
      connect(list, &QListWidget::itemDoubleClicked, this,
              [this, index, id] { Do(index, [&] { m_dialog.UserDoubleClick(id); }); });
      return list;
    }
    case ControlKind::GroupBox: return new QGroupBox(this);
    case ControlKind::OwnerDraw: break;
  }
  // The dialog paints its rectangle; the pane's image shows through the bare widget.
  return new QWidget(this);
}

void ControlPane::AlignUpDown(std::size_t index, const ControlState& state) {
  QWidget* arrows = m_widgets[index];
  QWidget* buddy = WidgetOf(state.buddyId);
  if (!buddy) return;
  for (std::size_t i = 0; i < m_widgets.size(); ++i) {
    if (m_widgets[i] == buddy) m_buddyOf[i] = index;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(buddy);
      edit && (state.style & platform::UpDownArrowKeys)) {
    edit->installEventFilter(this);
  }
  // Aligned, the arrows sit inside the buddy's right edge, as tall as the buddy, which narrows.
  if (state.style & platform::UpDownAlignRight) {
    const QRect b = buddy->geometry();
    const int w = std::min(arrows->width(), b.width() - 1);
    buddy->setGeometry(b.adjusted(0, 0, -w, 0));
    arrows->setGeometry(b.right() - w + 1, b.top(), w, b.height());
  }
}

QWidget* ControlPane::WidgetOf(UINT nID) const {
  if (nID == platform::IDC_STATIC || !m_dialog.IsWindow()) return nullptr;
  const auto& controls = m_dialog.Controls();
  for (std::size_t i = 0; i < controls.size() && i < m_widgets.size(); ++i) {
    if (controls[i].id == nID) return m_widgets[i];
  }
  return nullptr;
}

QWidget* ControlPane::FirstFocus() const {
  if (QWidget* chosen = WidgetOf(m_dialog.GetFocusId())) return chosen;
  for (QWidget* widget : m_widgets) {
    if (!widget->isHidden() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
      return widget;
  }
  return nullptr;
}

void ControlPane::FollowFocus() {
  if (!m_dialog.IsWindow()) return;
  QWidget* widget = WidgetOf(m_dialog.GetFocusId());
  if (!widget || widget->isHidden() || !widget->isEnabled()) return;
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) line->selectAll();
  if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) text->selectAll();
}

void ControlPane::Sync() {
  if (!m_dialog.IsWindow() || m_dialog.StateSerial() == m_serial) return;
  m_serial = m_dialog.StateSerial();
  for (std::size_t i = 0; i < m_widgets.size(); ++i) SyncControl(i);
}

void ControlPane::SyncControl(std::size_t index) {
  if (!Valid(index) || index >= m_widgets.size()) return;
  const ControlState& state = m_dialog.Controls()[index];
  QWidget* widget = m_widgets[index];
  const QSignalBlocker blocker(widget);
  if (widget->isHidden() == state.visible) widget->setVisible(state.visible);
  if (widget->isEnabled() != state.enabled) widget->setEnabled(state.enabled);
  const QString text = ToQString(state.text);
  switch (state.kind) {
    case ControlKind::Static:
      if (auto* label = static_cast<QLabel*>(widget); label->text() != text) {
        label->setText(text);
        // A label one line high stays one line; a taller one wraps its words.
        const bool wrap = widget->height() >= 2 * fontMetrics().height();
        label->setWordWrap(wrap);
        FitText(*widget, {text}, widget->width(), wrap);
      }
      break;
    case ControlKind::GroupBox:
      if (auto* box = static_cast<QGroupBox*>(widget); box->title() != text) box->setTitle(text);
      break;
    case ControlKind::PushButton:
      if (auto* button = static_cast<QPushButton*>(widget); button->text() != text) {
        button->setText(text);
        FitText(*widget, {text},
                widget->width() - style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget) -
                    2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget));
      }
      break;
    case ControlKind::CheckBox: {
      auto* box = static_cast<QCheckBox*>(widget);
      if (box->text() != text) {
        box->setText(text);
        FitText(*widget, {text},
                widget->width() - style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) -
                    style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget));
      }
      if (box->isChecked() != (state.check == 1)) box->setChecked(state.check == 1);
      break;
    }
    case ControlKind::Edit:
      if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // A text longer than the limit (set before the limit was) is shown whole, as the system
        // does; typing is still held to the limit by the dialog.
        const int limit = state.limitText > 0 ? state.limitText : kDefaultEditLimit;
        const int most = std::max(limit, int(text.size()));
        if (line->maxLength() != most) line->setMaxLength(most);
        if (line->text() != text) line->setText(text);
      } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        const QString shown = ToWidgetText(state.text);
        if (multi->toPlainText() != shown) {
          const int at = multi->textCursor().position();
          multi->setPlainText(shown);
          QTextCursor cursor = multi->textCursor();
          cursor.setPosition(std::min(at, int(shown.size())));
          multi->setTextCursor(cursor);
        }
      }
      break;
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(widget);
      const bool same = ShowsItems(
          combo->count(), [combo](int i) { return combo->itemText(i); }, state.items);
      if (!same) {
        combo->clear();
        for (const auto& item : state.items) combo->addItem(ToQString(item));
        // The drop-down's height in the template is the height of the open list.
        const int rows = (state.rect.Height() - combo->sizeHint().height()) /
                         std::max(1, fontMetrics().height());
        combo->setMaxVisibleItems(std::max(1, rows));
      }
      if (combo->currentIndex() != state.curSel || !same) {
        combo->setCurrentIndex(state.curSel);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        FitText(*widget, {combo->currentText()}, field.width() - kComboTextMargins);
      }
      break;
    }
    case ControlKind::ListBox: {
      auto* list = static_cast<QListWidget*>(widget);
      if (!ShowsItems(
              list->count(), [list](int i) { return list->item(i)->text(); }, state.items)) {
        list->clear();
        for (const auto& item : state.items) list->addItem(ToQString(item));
      }
      const QList<QListWidgetItem*> chosen = list->selectedItems();
      const int shownRow = chosen.isEmpty() ? -1 : list->row(chosen.front());
      if (shownRow != state.curSel) {
        if (state.curSel < 0) {
          list->clearSelection();
        } else {
          list->setCurrentRow(state.curSel, QItemSelectionModel::ClearAndSelect);
        }
      }
      break;
    }
    case ControlKind::Slider: {
      auto* slider = static_cast<QSlider*>(widget);
      const int low = std::min(state.lower, state.upper), high = std::max(state.lower, state.upper);
      if (slider->minimum() != low || slider->maximum() != high) {
        slider->setRange(low, high);
        // The system's trackbar pages by a fifth of its range.
        slider->setPageStep(std::max(1, (high - low) / 5));
      }
      if (slider->value() != state.pos) slider->setValue(state.pos);
      break;
    }
    case ControlKind::UpDown:
    case ControlKind::OwnerDraw: break;
  }
  // The combo box's place: its own height, wherever the open list reaches.
  if (state.kind == ControlKind::ComboBox) {
    const QRect r = ToQRect(state.rect);
    const int height = std::min(r.height(), widget->sizeHint().height());
    if (widget->height() != height) widget->setGeometry(r.x(), r.y(), r.width(), height);
  }
}

void ControlPane::FitText(QWidget& widget, const QStringList& texts, int room, bool wrap) {
  const int height = widget.height();
  const auto fits = [&](const QFontMetrics& metrics) {
    for (const QString& text : texts) {
      if (wrap ? metrics.boundingRect(QRect(0, 0, room, 0x7FFF), Qt::TextWordWrap, text).height() >
                     height
               : metrics.horizontalAdvance(text) > room) {
        return false;
      }
    }
    return true;
  };
  // Desktop faces are often wider than the handheld's proportional ones the dialogs were laid out
  // for: a text too wide for its control is drawn narrower rather than cut off.
  QFont font = this->font();
  for (int stretch = 100; !fits(QFontMetrics(font)) && stretch > kNarrowest;) {
    stretch -= 5;
    font.setStretch(stretch);
  }
  // A font with nothing set follows the pane's.
  widget.setFont(font.stretch() == QFont::AnyStretch ? QFont() : font);
}

void ControlPane::Do(std::size_t index, const std::function<void()>& action) {
  m_owner.Act(action);
  SyncControl(index);
}

void ControlPane::Step(std::size_t index, int direction) {
  if (!Valid(index)) return;
  const ControlState& state = m_dialog.Controls()[index];
  const UINT id = state.id;
  // The up arrow moves from the lower end of the range towards the upper one.
  const long long step = (state.upper >= state.lower ? 1 : -1) * direction;
  const long long wanted = std::clamp<long long>(m_dialog.GetPos(id) + step, INT_MIN, INT_MAX);
  Do(index, [&] { m_dialog.UserSetPos(id, int(wanted)); });
}

void ControlPane::TrimToLimit(QPlainTextEdit& edit, int limit) {
  if (limit <= 0 || FromWidgetText(edit.toPlainText()).size() <= std::size_t(limit)) return;
  // What was just typed or pasted goes again, as the system refuses characters past the limit.
  const QSignalBlocker blocker(&edit);
  QTextCursor cursor = edit.textCursor();
  cursor.clearSelection();
  while (cursor.position() > 0 && FromWidgetText(edit.toPlainText()).size() > std::size_t(limit)) {
    cursor.deletePreviousChar();
  }
  edit.setTextCursor(cursor);
}

void ControlPane::RepaintIfAsked() {
  if (!m_bRepaint || !m_dialog.IsWindow()) return;
  m_bRepaint = false;
  m_dialog.Validate();
  const int w = width(), h = height();
  platform::FrameImage frame;
  if (w <= 0 || h <= 0 || !frame.Create(w, h, ToColorRef(palette().color(QPalette::Window))))
    return;
  platform::WindowSurface surface(frame);
  m_dialog.OnPaint(&surface);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* src = frame.Row(y);
    auto* dst = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
  }
  m_image = std::move(image);
  update();
}

void ControlPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), m_image);
}

bool ControlPane::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QVariant property = watched->property(kControlIndex);
  if (!property.isValid()) return false;
  const std::size_t index = std::size_t(property.toULongLong());
  // Return in a multi-line edit presses the default button, as in the system's dialogs.
  if (qobject_cast<QPlainTextEdit*>(watched) &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (QPushButton* ok = m_owner.OkButton()) ok->click();
    return true;
  }
  // The arrow keys in a buddy edit work its up-down.
  if (index < m_buddyOf.size() && m_buddyOf[index] != std::size_t(-1) &&
      (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    Step(m_buddyOf[index], key->key() == Qt::Key_Up ? 1 : -1);
    return true;
  }
  return false;
}

// --- The window ----------------------------------------------------------------------------

int QtDialog::Run(QtHost& host, CDialog& dialog) {
  auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
  SetBaseUnits(dialog);
  for (int i = 0; sheet && i < sheet->GetPageCount(); ++i) SetBaseUnits(*sheet->GetPage(i));
  QtHost::ModalScope modal(host);
  if (!dialog.BeginModalRun()) return -1;
  // What the opening posted (the view's repaint) runs before the dialog shows.
  host.Idle();
  if (!dialog.HasEnded()) {
    QWidget* parent = g_running.empty() ? static_cast<QWidget*>(host.Window()) : g_running.back();
    std::unique_ptr<QtDialog> window(new QtDialog(host, dialog, parent));
    const QPointer<QtDialog> alive(window.get());
    g_running.push_back(window.get());
    window->exec();
    g_running.pop_back();
    // A window whose parent went meanwhile went with it.
    if (!alive) (void)window.release();
    window.reset();
    // The event loop was ended under it (the program quits): nothing is confirmed.
    if (!dialog.HasEnded()) dialog.EndDialog(platform::IDCANCEL);
  }
  return dialog.EndModalRun();
}

QtDialog::QtDialog(QtHost& host, CDialog& dialog, QWidget* parent)
    : QDialog(parent),
      m_host(host),
      m_dialog(dialog),
      m_pSheet(dynamic_cast<CPropertySheet*>(&dialog)) {
  setObjectName(QStringLiteral("dialog%1").arg(dialog.GetTemplateId()));
  setWindowTitle(ToQString(dialog.GetCaption()));
  setFont(TemplateFont(dialog.GetTemplate()));
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (m_pSheet) {
    BuildSheet(*m_pSheet);
    layout->addWidget(m_tabs);
  } else {
    m_pane = std::make_unique<ControlPane>(*this, dialog, this);
    layout->addWidget(m_pane.get());
  }
  const platform::DialogTemplate* dialogTemplate = dialog.GetTemplate();
  const bool captionOk = dialogTemplate && (dialogTemplate->style & platform::DialogCaptionOk);
  if (captionOk || m_pSheet) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    if (captionOk) {
      m_ok = new QPushButton(QStringLiteral("OK"), this);
      m_ok->setObjectName(QStringLiteral("ok"));
      m_ok->setDefault(true);
      row->addWidget(m_ok);
      connect(m_ok, &QPushButton::clicked, this, [this] {
        Act([this] { m_dialog.OnCommand(UINT(platform::IDOK), platform::BN_CLICKED); });
      });
    }
    if (m_pSheet) {
      // The pages' own cancel buttons are hidden; the sheet's is this one, worded as theirs.
      QString cancelText = QStringLiteral("Cancel");
      for (int i = 0; i < m_pSheet->GetPageCount(); ++i) {
        const platform::DialogTemplate* page = m_pSheet->GetPage(i)->GetTemplate();
        const platform::ControlTemplate* cancel =
            page ? page->FindControl(UINT(platform::IDCANCEL)) : nullptr;
        if (cancel && !cancel->text.empty()) {
          cancelText = ToQString(cancel->text);
          break;
        }
      }
      m_cancel = new QPushButton(cancelText, this);
      m_cancel->setObjectName(QStringLiteral("cancel"));
      row->addWidget(m_cancel);
      connect(m_cancel, &QPushButton::clicked, this, [this] {
        Act([this] { m_dialog.OnCommand(UINT(platform::IDCANCEL), platform::BN_CLICKED); });
      });
    }
    layout->addLayout(row);
  }
  AfterAction();
  SetInitialFocus();
}

QtDialog::~QtDialog() {
  // Widgets going may still signal (selection, focus); none of it reaches the dialog.
  m_bFinished = true;
  m_pane.reset();
  m_pages.clear();
}

void QtDialog::BuildSheet(CPropertySheet& sheet) {
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("tabs"));
  QSize largest(0, 0);
  for (int i = 0; i < sheet.GetPageCount(); ++i)
    largest = largest.expandedTo(ClientSize(*sheet.GetPage(i)));
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    CPropertyPage* page = sheet.GetPage(i);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("page%1").arg(page->GetTemplateId()));
    holder->setFixedSize(largest);
    m_tabs->addTab(holder, ToQString(page->GetCaption()));
    m_pageHolders.push_back(holder);
  }
  m_pages.resize(std::size_t(sheet.GetPageCount()));
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    // A page whose values are refused stays; AfterAction puts its tab back.
    Act([this, index] { m_pSheet->UserSelectPage(index); });
  });
}

void QtDialog::Act(const std::function<void()>& action) {
  if (m_bFinished || m_dialog.HasEnded()) return;
  if (m_pane) m_pane->ForgetFocus();
  for (auto& page : m_pages) {
    if (page) page->ForgetFocus();
  }
  {
    QtHost::EventScope scope(m_host, QGuiApplication::keyboardModifiers());
    action();
    // Before the posted paint marks the dialog valid again.
    if (m_pane) m_pane->NoteInvalid();
    for (auto& page : m_pages) {
      if (page) page->NoteInvalid();
    }
  }
  AfterAction();
}

void QtDialog::AfterAction() {
  if (m_bFinished) return;
  if (m_pSheet) {
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i) {
      CPropertyPage* page = m_pSheet->GetPage(i);
      auto& pane = m_pages[std::size_t(i)];
      if (page->IsWindow() && !pane) {
        pane = std::make_unique<ControlPane>(*this, *page, m_pageHolders[std::size_t(i)]);
        pane->show();
      }
    }
    const QSignalBlocker blocker(m_tabs);
    if (m_pSheet->GetActiveIndex() >= 0 && m_tabs->currentIndex() != m_pSheet->GetActiveIndex()) {
      m_tabs->setCurrentIndex(m_pSheet->GetActiveIndex());
    }
  }
  const auto update = [](ControlPane& pane) {
    pane.Sync();
    pane.RepaintIfAsked();
    pane.FollowFocus();
  };
  if (m_pane) update(*m_pane);
  for (auto& page : m_pages) {
    if (page) update(*page);
  }
  if (m_dialog.HasEnded()) {
    m_bFinished = true;
    QDialog::done(m_dialog.GetModalResult() == platform::IDOK ? QDialog::Accepted
                                                              : QDialog::Rejected);
  }
}

void QtDialog::SetInitialFocus() {
  ControlPane* pane = m_pane.get();
  if (m_pSheet && m_pSheet->GetActiveIndex() >= 0)
    pane = m_pages[std::size_t(m_pSheet->GetActiveIndex())].get();
  QWidget* first = pane ? pane->FirstFocus() : nullptr;
  if (!first) return;
  first->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(first)) line->selectAll();
}

void QtDialog::accept() {
  Act([this] { m_dialog.OnCommand(UINT(platform::IDOK), platform::BN_CLICKED); });
}

void QtDialog::reject() {
  Act([this] { m_dialog.OnCommand(UINT(platform::IDCANCEL), platform::BN_CLICKED); });
}

}  // namespace qthost
