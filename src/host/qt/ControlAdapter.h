#pragma once
// One small adapter per kind of dialog control: the widget a control of that kind becomes, wired
// to the user actions the framework's list allows the kind, and how the widget shows the
// control's state. A new kind is a new row here and in that list.
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cstddef>

#include "platform/Dialog.h"

class QWidget;

namespace qthost {

// What an adapter needs of the pane its widget sits in.
class ControlSite {
 public:
  // The pane: the widgets' parent, whose font and style they take.
  virtual QWidget& Pane() = 0;
  virtual CDialog& Dialog() = 0;
  // A user action on the control at `index`; afterwards its widget shows the control again,
  // whether or not anything changed (a check box the dialog did not toggle, text cut at the
  // limit).
  virtual void Act(std::size_t index, const platform::UserInput& input) = 0;
  // Gives `widget` the pane's font, narrowed as far as needed for each of `texts` to fit `room`
  // pixels wide (and, wrapped, the widget's height).
  virtual void FitText(QWidget& widget, const QStringList& texts, int room, bool wrap = false) = 0;
  // The pane sees the widget's keys first (Return in a multi-line edit).
  virtual void WatchKeys(QWidget& widget) = 0;

 protected:
  ~ControlSite() = default;
};

struct ControlAdapter {
  platform::ControlKind kind;
  // The widget of the control at `index`, a child of the pane.
  QWidget* (*make)(ControlSite& site, std::size_t index, const platform::ControlState& state);
  // Shows the control's state, the widget's signals blocked; visibility and enabling are the
  // pane's.
  void (*show)(ControlSite& site, QWidget& widget, const platform::ControlState& state);
};

const ControlAdapter& AdapterFor(platform::ControlKind kind);

// An up-down's arrow, or an arrow key in its buddy: one step up (1) or down (-1).
void StepUpDown(ControlSite& site, std::size_t index, int direction);

inline QRect ToQRect(const platform::CRect& r) {
  return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
}

}  // namespace qthost
