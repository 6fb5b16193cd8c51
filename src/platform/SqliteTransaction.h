#pragma once
// One write transaction on a connection: rolled back when it ends without a successful Commit.
#include <sqlite3.h>

#include "platform/SqliteStatement.h"

namespace platform {

class SqliteTransaction {
 public:
  // The statements are the connection's cached BEGIN IMMEDIATE, COMMIT and ROLLBACK.
  struct Statements {
    SqliteStatement begin;
    SqliteStatement commit;
    SqliteStatement rollback;
  };

  SqliteTransaction(sqlite3* db, Statements& statements) : m_pDb(db), m_statements(statements) {}
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  // Both return the SQLite result code.
  int Begin();
  int Commit();

 private:
  sqlite3* m_pDb;  // borrowed
  Statements& m_statements;
  bool m_bActive = false;
};

}  // namespace platform
