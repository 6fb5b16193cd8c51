#pragma once
// The one place that turns the reader's commands into Qt actions: menus, toolbar buttons and
// recent-file entries all come from here.
#include <QString>

#include <map>

#include "platform/Types.h"

class QAction;
class QObject;

namespace qthost {

class QtHost;

class CommandActions {
 public:
  CommandActions(QtHost& host, QObject* parent);

  // The command's shared action, made on first use; `text` ("text\tshortcut") names it in
  // menus and is taken when the action is made.
  QAction* Action(UINT nID, const QString& text = {});
  // A new action of its own, for entries that come and go (the recent files). Every action is
  // named after its command (its id when the command has no name), carries the id as data, has
  // the prompt string as status and tool tip, and runs the command when triggered.
  QAction* Make(UINT nID, const QString& text);

 private:
  QtHost& m_host;
  QObject* m_pParent;
  std::map<UINT, QAction*> m_shared;  // owned by m_pParent
};

}  // namespace qthost
