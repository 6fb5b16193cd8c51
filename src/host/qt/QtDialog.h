#pragma once
// A framework dialog on screen: a QDialog with one widget per control of the dialog, placed by
// dialog units from the template's font. The dialog's controls stay the one state: a widget
// change becomes the matching User... call, and the widgets are then shown again from the
// controls. A property sheet shows its pages as tabs. The caption bar's OK is a button below the
// controls; a sheet also gets a Cancel of its own.
//
// Every control's widget is named after its id (statics without one stay unnamed); an up-down
// is a pair of arrow buttons named "up" and "down" beside its buddy edit.
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CDialog;
class CPropertySheet;
class QPushButton;
class QTabWidget;

namespace qthost {

class ControlPane;
class QtHost;

class QtDialog final : public QDialog {
  Q_OBJECT

 public:
  // The whole modal run of `dialog`: IDOK, IDCANCEL, or -1 when it cannot be made. The main
  // frame stays disabled meanwhile; a dialog opened from a dialog's handler sits over it.
  static int Run(QtHost& host, CDialog& dialog);

  ~QtDialog() override;

  CDialog& Dialog() const { return m_dialog; }
  QPushButton* OkButton() const { return m_ok; }          // null without OK in the caption
  QPushButton* CancelButton() const { return m_cancel; }  // a sheet's own; null for a dialog
  QTabWidget* Tabs() const { return m_tabs; }             // a sheet's pages; null for a dialog

  // Runs a user action on the dialog or one of its pages the way every widget does: the focus
  // told to the dialog, the action, the posted messages, then the widgets shown again and the
  // window closed once the dialog has ended.
  void Act(const std::function<void()>& action);

  // The caption's OK, and Escape or the close box as the dialog's Cancel.
  void accept() override;
  void reject() override;

 private:
  QtDialog(QtHost& host, CDialog& dialog, QWidget* parent);
  void BuildSheet(CPropertySheet& sheet);
  void AfterAction();
  void SetInitialFocus();

  QtHost& m_host;
  CDialog& m_dialog;                                  // borrowed: the caller runs it
  CPropertySheet* m_pSheet = nullptr;                 // m_dialog as a sheet, or null
  std::unique_ptr<ControlPane> m_pane;                // a dialog's controls
  std::vector<std::unique_ptr<ControlPane>> m_pages;  // a sheet's pages once made, by index
  std::vector<QWidget*> m_pageHolders;                // the tab of each page (owned by m_tabs)
  QTabWidget* m_tabs = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_bFinished = false;  // closed: no widget acts on the dialog again
};

}  // namespace qthost
