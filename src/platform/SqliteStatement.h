#pragma once
// A prepared statement kept for the lifetime of its connection, and the scope of one use of it.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class SqliteStatement {
 public:
  // Returns the SQLite result code; the statement stays unprepared on failure.
  int Prepare(sqlite3* db, std::string_view sql);

  // Binds for one execution. Ending the use resets the statement and clears its bindings, so a
  // step that failed or stopped early never leaves it busy (holding a read transaction open)
  // nor keeps pointers into the caller's buffers.
  class Use {
   public:
    explicit Use(SqliteStatement& statement) : m_pStmt(statement.m_pStmt.get()) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

    int BindText(int index, std::string_view text);
    int BindBlob(int index, const void* data, std::uint32_t size);
    int BindInt64(int index, std::int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();

    std::int64_t ColumnInt64(int column) const;
    std::string_view ColumnText(int column) const;
    // The column's bytes; {nullptr, 0} for an empty value.
    std::string_view ColumnBlob(int column) const;

   private:
    sqlite3_stmt* m_pStmt;  // borrowed from the statement
  };

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> m_pStmt;
};

}  // namespace platform
