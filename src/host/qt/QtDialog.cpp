#include "host/qt/QtDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <map>

#include "host/qt/ControlAdapter.h"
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

platform::COLORREF ToColorRef(const QColor& color) {
  return platform::RGB(std::uint8_t(color.red()), std::uint8_t(color.green()),
                       std::uint8_t(color.blue()));
}

}  // namespace

// One dialog's controls (a dialog, or one page of a sheet) as widgets over the image of what
// the dialog paints itself.
class ControlPane final : public QWidget, public ControlSite {
 public:
  ControlPane(QtDialog& owner, CDialog& dialog, QWidget* parent);
  ~ControlPane() override;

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

  // The site of the controls' adapters.
  QWidget& Pane() override { return *this; }
  CDialog& Dialog() override { return m_dialog; }
  void Act(std::size_t index, const platform::UserInput& input) override;
  void FitText(QWidget& widget, const QStringList& texts, int room, bool wrap = false) override;
  void WatchKeys(QWidget& widget) override { widget.installEventFilter(this); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AlignUpDown(std::size_t index, const ControlState& state);
  void SyncControl(std::size_t index);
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
    QWidget* widget = AdapterFor(controls[i].kind).make(*this, i, controls[i]);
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

ControlPane::~ControlPane() {
  // Widgets going may still signal; the pane is no site for their adapters any more.
  for (QWidget* widget : m_widgets) widget->blockSignals(true);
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
  AdapterFor(state.kind).show(*this, *widget, state);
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

void ControlPane::Act(std::size_t index, const platform::UserInput& input) {
  if (!Valid(index)) return;
  const UINT id = m_dialog.Controls()[index].id;
  m_owner.Act([&] { m_dialog.UserAct(id, input); });
  SyncControl(index);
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
    StepUpDown(*this, m_buddyOf[index], key->key() == Qt::Key_Up ? 1 : -1);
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
    host.RunModal(*window);
    g_running.pop_back();
    // A window whose parent went meanwhile went with it.
    if (!alive) (void)window.release();
    window.reset();
    // The event loop was ended under it (the program quits) or the window was made to end
    // by a close signal: nothing is confirmed.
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
