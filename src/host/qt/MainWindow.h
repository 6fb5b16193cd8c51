#pragma once
// The main frame on screen: its command bar as a menu bar (with the position text and the close
// box at the right) and a toolbar, the page in the client area, and dropped files.
#include <QMainWindow>

#include <optional>
#include <vector>

#include "host/qt/CommandActions.h"

class CFrameWnd;
class QLabel;
class QMenu;
class QMimeData;
class QToolBar;

namespace platform {
class CCommandBar;
}

namespace qthost {

class PageWidget;
class QtHost;

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(QtHost& host, const CFrameWnd& frame);
  ~MainWindow() override;

  // Shows the window sized for a view of `viewSize` device pixels, then lays the view out.
  void ShowFirst(QSize viewSize);
  void SetPositionText(const QString& text);
  // The window's size, place and state written as an application setting.
  void StoreGeometry();

  PageWidget* Page() const { return m_page; }
  QLabel* PositionLabel() const { return m_position; }
  QToolBar* ToolBar() const { return m_toolBar; }
  // The page's context menu: the main commands' shared actions.
  QMenu* PageMenu() const { return m_pageMenu; }
  // The File menu's recent-file entries, or its greyed placeholder, as they are now.
  void FillRecentFiles();

  // The one regular local file a drop carries, else nothing: a folder, several files or a
  // remote URL are not taken.
  static std::optional<QString> DroppedFile(const QMimeData* data);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus(const platform::CCommandBar& bar);
  void BuildToolBar(const platform::CCommandBar& bar);
  void BuildCorner(const platform::CCommandBar& bar);
  void BuildPageMenu();
  bool AcceptsDrops() const;
  void RestoreStoredGeometry();

  QtHost& m_host;
  CommandActions m_actions;
  PageWidget* m_page = nullptr;    // owned by the window
  QLabel* m_position = nullptr;    // owned by the window
  QToolBar* m_toolBar = nullptr;   // null without toolbar buttons
  QMenu* m_recentMenu = nullptr;   // the menu holding the recent files
  QMenu* m_pageMenu = nullptr;     // owned by the window
  std::vector<QAction*> m_recent;  // its current entries, or the placeholder
  QString m_placeholderText;
};

}  // namespace qthost
