#include "platform/SqliteTransaction.h"

namespace platform {

int SqliteTransaction::Begin() {
  SqliteStatement::Use use(m_statements.begin);
  const int rc = use.Step();
  m_bActive = rc == SQLITE_DONE;
  return m_bActive ? SQLITE_OK : rc;
}

int SqliteTransaction::Commit() {
  if (!m_bActive) return SQLITE_MISUSE;
  SqliteStatement::Use use(m_statements.commit);
  const int rc = use.Step();
  if (rc != SQLITE_DONE) return rc;  // still open (e.g. busy); the destructor rolls it back
  m_bActive = false;
  return SQLITE_OK;
}

SqliteTransaction::~SqliteTransaction() {
  // After some errors (a full disk, an I/O error) SQLite has already rolled back by itself.
  if (!m_bActive || sqlite3_get_autocommit(m_pDb)) return;
  SqliteStatement::Use use(m_statements.rollback);
  use.Step();
}

}  // namespace platform
