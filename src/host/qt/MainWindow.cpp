#include "host/qt/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "document/SettingsStore.h"
#include "host/qt/DisplayFlush.h"
#include "host/qt/PageWidget.h"
#include "host/qt/QtHost.h"
#include "host/qt/QtText.h"
#include "platform/FrameWnd.h"
#include "platform/Registry.h"
#include "platform/WinApp.h"
#include "resources/CommandTable.h"

namespace qthost {
namespace {

constexpr int kNarrowScreen = 240;
constexpr qsizetype kRecentTextMax = 60;

// The toolbar bitmap's images in order, with the desktop theme's icon for each.
struct ToolbarImage {
  const char* themeName;
  const char* fallback;
};
constexpr ToolbarImage kToolbarImages[] = {
    {"document-open", ":/tanzaku/open.xpm"},
    {"edit-find", ":/tanzaku/find.xpm"},
    {"document-properties", ":/tanzaku/properties.xpm"},
};

QIcon ToolbarIcon(int image) {
  if (image < 0 || image >= int(std::size(kToolbarImages))) return {};
  const ToolbarImage& i = kToolbarImages[image];
  return QIcon::fromTheme(QString::fromLatin1(i.themeName), QIcon(QString::fromLatin1(i.fallback)));
}

// "&1 path", the path shortened in its middle when long; "&" in the path stays a character.
QString RecentEntryText(int index, const std::u16string& path) {
  QString shown = PathToQt(path);
  if (shown.size() > kRecentTextMax)
    shown = shown.left(kRecentTextMax / 2 - 1) + QChar(0x2026) + shown.right(kRecentTextMax / 2);
  shown.replace(u'&', QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

}  // namespace

MainWindow::MainWindow(QtHost& host, const CFrameWnd& frame) : m_host(host), m_actions(host, this) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowIcon(
      QIcon::fromTheme(QStringLiteral("tanzaku"), QIcon(QStringLiteral(":/tanzaku/tanzaku.xpm"))));
  setAcceptDrops(true);
  BuildMenus(frame.CommandBar());
  BuildToolBar(frame.CommandBar());
  BuildCorner(frame.CommandBar());
  m_page = new PageWidget(host, this);
  setCentralWidget(m_page);
  BuildPageMenu();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus(const platform::CCommandBar& bar) {
  // The bar belongs to the window on every desktop: the position text sits at its right.
  menuBar()->setNativeMenuBar(false);
  for (const platform::Menu& menu : bar.Menus()) {
    QMenu* qmenu = menuBar()->addMenu(ToQString(menu.strTitle));
    for (const platform::MenuItem& item : menu.items) {
      if (item.nID == 0) {
        qmenu->addSeparator();
      } else if (item.nID == ID_FILE_MRU_FILE1) {
        // The framework's placeholder: the recent files take its place whenever the menu opens.
        QAction* placeholder = m_actions.Make(item.nID, ToQString(item.strText));
        placeholder->setEnabled(false);
        qmenu->addAction(placeholder);
        m_recent = {placeholder};
        m_placeholderText = placeholder->text();
        m_recentMenu = qmenu;
        connect(qmenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentFiles);
      } else {
        QAction* action = m_actions.Action(item.nID, ToQString(item.strText));
        action->setEnabled(!item.bGrayed);
        qmenu->addAction(action);
      }
    }
  }
}

void MainWindow::BuildPageMenu() {
  m_pageMenu = new QMenu(this);
  m_pageMenu->setObjectName(QStringLiteral("pageMenu"));
  for (const platform::MenuItem& item : resources::PageContextMenu()) {
    if (item.nID == 0)
      m_pageMenu->addSeparator();
    else
      m_pageMenu->addAction(m_actions.Action(item.nID, ToQString(item.strText)));
  }
}

void MainWindow::FillRecentFiles() {
  if (!m_recentMenu || m_recent.empty()) return;
  const QList<QAction*> all = m_recentMenu->actions();
  const qsizetype first = all.indexOf(m_recent.front());
  QAction* before = first + qsizetype(m_recent.size()) < all.size()
                        ? all[first + qsizetype(m_recent.size())]
                        : nullptr;
  for (QAction* old : m_recent) {
    m_recentMenu->removeAction(old);
    old->deleteLater();
  }
  m_recent.clear();

  const CWinApp* app = AfxGetApp();
  const CRecentFileList* list = app ? app->GetRecentFileList() : nullptr;
  const int count = list ? list->GetCount() : 0;
  for (int i = 0; i < count; ++i)
    m_recent.push_back(m_actions.Make(ID_FILE_MRU_FILE1 + UINT(i), RecentEntryText(i, (*list)[i])));
  if (m_recent.empty()) {
    QAction* placeholder = m_actions.Make(ID_FILE_MRU_FILE1, m_placeholderText);
    placeholder->setEnabled(false);
    m_recent.push_back(placeholder);
  }
  for (QAction* action : m_recent) m_recentMenu->insertAction(before, action);
}

void MainWindow::BuildToolBar(const platform::CCommandBar& bar) {
  const auto& buttons = bar.Buttons();
  if (buttons.empty()) return;  // a narrow screen has no room for them
  m_toolBar = addToolBar(QStringLiteral("toolbar"));
  m_toolBar->setObjectName(QStringLiteral("toolbar"));
  m_toolBar->setMovable(false);
  m_toolBar->setFloatable(false);
  m_toolBar->setIconSize(QSize(16, 16));
  m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_toolBar->toggleViewAction()->setVisible(false);
  // The separators at either end kept the buttons clear of the menus in one shared bar; a
  // toolbar of its own needs only those between buttons.
  std::size_t begin = 0, end = buttons.size();
  while (begin < end && buttons[begin].nID == 0) ++begin;
  while (end > begin && buttons[end - 1].nID == 0) --end;
  for (std::size_t i = begin; i < end; ++i) {
    if (buttons[i].nID == 0) {
      m_toolBar->addSeparator();
      continue;
    }
    QAction* action = m_actions.Action(buttons[i].nID);
    action->setIcon(ToolbarIcon(buttons[i].nImage));
    m_toolBar->addAction(action);
  }
}

void MainWindow::BuildCorner(const platform::CCommandBar& bar) {
  auto* corner = new QWidget(this);
  auto* layout = new QHBoxLayout(corner);
  layout->setContentsMargins(0, 0, 0, 0);
  // The position text ends a little before the close box: less room on a narrow screen.
  layout->setSpacing(m_host.ScreenWidth() == kNarrowScreen ? 5 : 15);
  m_position = new QLabel(corner);
  m_position->setObjectName(QStringLiteral("position"));
  m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(m_position);
  if (bar.HasCloseBox()) {
    auto* close = new QToolButton(corner);
    close->setObjectName(QStringLiteral("closeBox"));
    close->setAutoRaise(true);
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    if (close->icon().isNull()) close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(close);
  }
  menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

void MainWindow::SetPositionText(const QString& text) {
  if (text == m_position->text()) return;
  m_position->setText(text);
  // The menu bar places its corner only when the corner is shown; a text that needs more room
  // than it has is placed anew that way.
  QWidget* corner = menuBar()->cornerWidget(Qt::TopRightCorner);
  if (corner && corner->isVisible() && m_position->sizeHint().width() > m_position->width()) {
    corner->hide();
    corner->show();
  }
  // A page turn's position is on screen with its page, not after the work the view does next.
  if (m_position->isVisible()) {
    m_position->repaint();
    FlushToDisplay();
  }
}

void MainWindow::ShowFirst(QSize viewSize) {
  m_page->SetWantedSize(viewSize);
  resize(sizeHint());
  // The window as it was left; a stored value the window system refuses leaves the first size.
  RestoreStoredGeometry();
  show();
  m_page->setFocus(Qt::ActiveWindowFocusReason);
  m_page->LayOutView();
}

void MainWindow::RestoreStoredGeometry() {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  const auto text = key ? settings::ReadString(*key, settings::kWindowGeometry.name) : std::nullopt;
  if (!text || text->empty()) return;
  const QByteArray bytes =
      QByteArray::fromBase64(ToQString(*text).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes.isEmpty()) restoreGeometry(bytes);
}

void MainWindow::StoreGeometry() {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  const QString text = QString::fromLatin1(saveGeometry().toBase64());
  if (key) settings::WriteString(*key, settings::kWindowGeometry.name, ToU16(text));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  CFrameWnd* frame = m_host.Frame();
  // Under a modal dialog the window stays, as a disabled owner does.
  if (frame && frame->IsCreated() && !frame->IsWindowEnabled()) {
    event->ignore();
    return;
  }
  event->accept();
  if (frame && frame->IsCreated()) {
    QtHost::EventScope scope(m_host, Qt::NoModifier);
    frame->DestroyWindow();  // the view stores its settings; the message loop ends
  }
}

std::optional<QString> MainWindow::DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path;
}

bool MainWindow::AcceptsDrops() const {
  const CFrameWnd* frame = m_host.Frame();
  return frame && frame->IsCreated() && frame->IsWindowEnabled();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDrops() && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsDrops() && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> path =
      AcceptsDrops() ? DroppedFile(event->mimeData()) : std::nullopt;
  if (!path) return;
  event->acceptProposedAction();
  m_host.OpenDroppedFile(PathFromQt(*path));
}

}  // namespace qthost
