/*
 * Builds Qt actions for command ids from their entries in the command table; Action keeps one per
 * id for sharing, while Make builds a new one at every call, and triggering either runs the id on
 * the host.
 */
#include "host/qt/CommandActions.h"

#include <QAction>

#include "host/qt/QtHost.h"
#include "host/qt/QtText.h"
#include "resources/CommandTable.h"

namespace qthost {

CommandActions::CommandActions(QtHost& host, QObject* parent) : m_host(host), m_pParent(parent) {}

QAction* CommandActions::Action(UINT nID, const QString& text) {
  if (auto it = m_shared.find(nID); it != m_shared.end()) return it->second;
  QAction* action = Make(nID, text);
  m_shared.emplace(nID, action);
  return action;
}

QAction* CommandActions::Make(UINT nID, const QString& text) {
  const resources::CommandInfo* info = resources::FindCommand(nID);
  // The prompt string is "long\nshort": the long form for the status line, the short one as tip.
  QString prompt = info ? ToQString(info->prompt) : QString();
  // A prompt "Open a file\nOpen" gives the status text "Open a file" and the tip "Open"; without a
  // newline both get the whole prompt.
  const qsizetype newline = prompt.indexOf(u'\n');
  const QString longPrompt = newline < 0 ? prompt : prompt.left(newline);
  const QString shortPrompt = newline < 0 ? prompt : prompt.mid(newline + 1);

  auto* action = new QAction(text.isEmpty() ? shortPrompt : text, m_pParent);
  action->setObjectName(info && !info->name.empty()
                            ? QString::fromUtf8(info->name.data(), qsizetype(info->name.size()))
                            : QString::number(nID));
  action->setData(nID);
  action->setStatusTip(longPrompt);
  action->setToolTip(shortPrompt.isEmpty() ? action->text() : shortPrompt);
  // The action is also the context object, so the connection ends with it.
  QObject::connect(action, &QAction::triggered, action, [this, nID] { m_host.RunCommand(nID); });
  return action;
}

}  // namespace qthost
