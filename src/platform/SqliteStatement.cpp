/*
 * Runs one cached SQLite statement many times. Prepare fills the owner, then each execution goes
 * through a Use that borrows the statement: bind, Step, read the columns of the current row, and
 * let the destructor make it ready for the next Use. Without a prepared statement the binds and
 * Step return SQLITE_MISUSE, so a failed Prepare surfaces as an ordinary error code.
 */
#include "platform/SqliteStatement.h"

namespace platform {

int SqliteStatement::Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  // Also finalizes a statement prepared earlier, so no Use of it may still be alive here.
  m_pStmt.reset(rc == SQLITE_OK ? stmt : nullptr);
  if (rc != SQLITE_OK) sqlite3_finalize(stmt);
  return rc;
}

SqliteStatement::Use::~Use() {
  if (!m_pStmt) return;
  sqlite3_reset(m_pStmt);
  sqlite3_clear_bindings(m_pStmt);
}

// SQLITE_STATIC makes SQLite read the caller's bytes in place, here and in BindBlob: they must
// stay valid and unchanged until the Use ends.
int SqliteStatement::Use::BindText(int index, std::string_view text) {
  if (!m_pStmt) return SQLITE_MISUSE;
  // A non-null pointer even for "" so the empty text binds as text, not as NULL.
  return sqlite3_bind_text64(m_pStmt, index, text.data() ? text.data() : "", text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

int SqliteStatement::Use::BindBlob(int index, const void* data, std::uint32_t size) {
  if (!m_pStmt) return SQLITE_MISUSE;
  // A null pointer would bind NULL; an empty value is a zero-length blob.
  if (size == 0) return sqlite3_bind_zeroblob(m_pStmt, index, 0);
  return sqlite3_bind_blob64(m_pStmt, index, data, size, SQLITE_STATIC);
}

int SqliteStatement::Use::BindInt64(int index, std::int64_t value) {
  if (!m_pStmt) return SQLITE_MISUSE;
  return sqlite3_bind_int64(m_pStmt, index, value);
}

int SqliteStatement::Use::Step() { return m_pStmt ? sqlite3_step(m_pStmt) : SQLITE_MISUSE; }

std::int64_t SqliteStatement::Use::ColumnInt64(int column) const {
  return sqlite3_column_int64(m_pStmt, column);
}

std::string_view SqliteStatement::Use::ColumnText(int column) const {
  // The text is fetched before its size, as the fetch may convert the value and change its byte
  // count. The view points into SQLite's memory and dies at the next Step or the end of the Use.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, column));
  const int size = sqlite3_column_bytes(m_pStmt, column);
  return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

std::string_view SqliteStatement::Use::ColumnBlob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(m_pStmt, column));
  const int size = sqlite3_column_bytes(m_pStmt, column);
  return data ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

}  // namespace platform
