#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/FullPath.h"
#include "platform/SqliteStatement.h"
#include "platform/SqliteTransaction.h"
#include "platform/Utf.h"

namespace platform {
namespace {

constexpr std::u16string_view kRootKey = u"HKEY_CURRENT_USER";
constexpr char kSeparator = '\\';
// How long one write waits for another process's write lock; it happens at most twice a run.
constexpr int kBusyWaitMs = 2000;

// Step i brings the schema from version i to version i + 1; the last step's result is the
// version this program writes. A later version appends a step and never edits an earlier one.
constexpr const char* kSchemaSteps[] = {
    "CREATE TABLE keys  (path TEXT PRIMARY KEY COLLATE NOCASE);"
    "CREATE TABLE vals  (key  TEXT NOT NULL COLLATE NOCASE,"
    "                    name TEXT NOT NULL,"
    "                    type INTEGER NOT NULL,"
    "                    data BLOB NOT NULL,"
    "                    PRIMARY KEY (key, name));",
};
constexpr std::int64_t kSchemaVersion = std::size(kSchemaSteps);

// A line on standard error must stay one line whatever a path or a message holds.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// Warnings for the user, kept until the application sets its handler.
Registry::WarningHandler g_warningHandler;
std::vector<std::u16string> g_warnings;

void Warn(std::u16string text) {
  if (!g_warningHandler) {
    g_warnings.push_back(std::move(text));
    return;
  }
  try {
    g_warningHandler(text);
  } catch (...) {
  }
}

// Key paths compare as the NOCASE collation does: ASCII letters without regard to case.
bool SameKey(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return fold(x) == fold(y); });
}

bool IsLocked(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// What a file that can be read but not written gives when the connection would write: its
// side files in a read-only folder, its -shm on a full disk.
bool IsUnwritable(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

// An SQLite URI naming `path`: every byte but the plainest escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (const char c : FullPath(path)) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '~' || c == '-';
    if (plain) {
      uri += c;
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

void PrintProblem(const std::string& file, const std::string& problem) {
  std::fprintf(stderr, "tanzaku: registry%s%s: %s\n", file.empty() ? "" : " ",
               OneLine(file).c_str(), OneLine(problem).c_str());
  std::fflush(stderr);
}

std::string ErrnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// The connection's message when it belongs to `rc`, else the generic text of the code.
std::string SqliteText(sqlite3* db, int rc) {
  if (db && (sqlite3_extended_errcode(db) & 0xFF) == (rc & 0xFF)) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// Creates the missing folders above `file`, each with mode 0700 whatever the umask.
// Returns an empty text on success, else what went wrong.
std::string MakeParentFolders(const std::string& file) {
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  std::filesystem::path prefix;
  for (const auto& part : parent) {
    prefix /= part;
    struct stat st {};
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ErrnoText("folder " + prefix.string(), ENOTDIR);
      continue;
    }
    if (errno != ENOENT) return ErrnoText("folder " + prefix.string(), errno);
    if (::mkdir(prefix.c_str(), 0700) == 0) {
      ::chmod(prefix.c_str(), 0700);
    } else if (errno != EEXIST) {
      return ErrnoText("cannot create folder " + prefix.string(), errno);
    }
  }
  return {};
}

// Makes sure `file` is a regular file, creating it empty (an empty database) with mode 0600
// when absent. An existing file is never opened for writing here, let alone truncated.
std::string MakeDatabaseFile(const std::string& file) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      // A FIFO would block the open and a device is nobody's registry.
      return S_ISREG(st.st_mode) ? std::string() : std::string("not a regular file");
    }
    if (errno != ENOENT) return ErrnoText("cannot reach the file", errno);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // the umask may have narrowed it below what the owner needs
      ::close(fd);
      return {};
    }
    if (errno != EEXIST) return ErrnoText("cannot create the file", errno);
    // Made by someone else in between: look again.
  }
  return "cannot create the file";
}

// Key paths and value names are stored as UTF-8. Text that would not come back exactly (a lone
// surrogate that is not an escaped byte) is refused, so two names can never share a row and
// enumeration returns what was set.
std::optional<std::string> StorableText(std::u16string_view text) {
  std::string bytes = Utf16ToUtf8(text);
  if (Utf8ToUtf16(bytes) != text) return std::nullopt;
  return bytes;
}

// The key's row: the subkey path after "HKEY_CURRENT_USER" and a backslash.
std::optional<std::string> StoredKeyPath(std::u16string_view subkey) {
  // Subkeys of HKEY_CURRENT_USER only: no empty path, no empty component, no NUL.
  if (subkey.empty() || subkey.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  if (subkey.front() == u'\\' || subkey.back() == u'\\' ||
      subkey.find(u"\\\\") != std::u16string_view::npos)
    return std::nullopt;
  std::u16string full(kRootKey);
  full += u'\\';
  full += subkey;
  return StorableText(full);
}

class Store {
 public:
  Store(std::string path, sqlite3* db) : m_strPath(std::move(path)), m_pDb(db) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  const std::string& Path() const { return m_strPath; }

  // Prints one line, warns and returns nullptr when the store cannot be used; a store that can
  // only be read is opened for reading, with a line and a warning of its own.
  static std::unique_ptr<Store> Open(const std::string& path);

  // The key's path as stored, when the key exists.
  std::optional<std::string> FindKey(const std::string& key);
  std::optional<std::string> CreateKey(const std::string& key);
  // Returns 1 when found and copied, 0 when absent, -1 when found but larger than the buffer.
  int Query(const std::string& key, const std::string& name, void* data, std::uint32_t* size,
            std::uint32_t* type);
  bool Set(const std::string& key, const std::string& name, std::uint32_t type, const void* data,
           std::uint32_t size);
  bool Delete(const std::string& key, const std::string& name);
  // The batch's names as stored (null: refused, skipped); all or nothing.
  bool Apply(const std::string& key, const std::vector<std::optional<std::string>>& names,
             const RegBatch& batch);
  std::optional<std::string> NameAt(const std::string& key, std::uint32_t index);
  std::optional<std::vector<std::string>> Names(const std::string& key);
  // Writes the changes kept while the store was locked, in one transaction, waiting up to
  // `waitMs` for the lock. Returns false while the lock keeps them; a failure of another kind is
  // reported and drops them. Inside a group nothing is written, so that the group stays whole.
  bool WriteKept(int waitMs);
  // At the end: what the lock still keeps is reported and dropped.
  void Finish();
  // Between the two, every write joins one transaction; the first failure rolls all of them back
  // and fails the rest, so the store keeps all the old values.
  void BeginGroup();
  void EndGroup();

 private:
  // A write that waits for the end of the run: another process holds the store's lock.
  struct PendingWrite {
    enum class Kind { kCreateKey, kSet, kDelete };
    Kind kind;
    std::string key;
    std::string name;
    std::uint32_t type = 0;
    std::string data;
  };
  struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };

  // Connects to the file, for writing or for reading only; `*problem` is empty when the store
  // can be used.
  static std::unique_ptr<Store> Connect(const std::string& path, bool readOnly,
                                        std::string* problem);
  std::string Prepare();
  std::string OpenSchema();
  // The connection's message for a failure while opening; notes one that only writing met.
  std::string OpenFailure(int rc);
  // One write each, inside the caller's transaction; they return the SQLite result code.
  int InsertKeyRows(const std::string& key);
  int UpsertRow(const std::string& key, const std::string& name, std::uint32_t type,
                const void* data, std::uint32_t size);
  int DeleteRow(const std::string& key, const std::string& name, int* changes);
  // Runs `write` in one transaction; the SQLite result code.
  int InTransaction(const std::function<int()>& write);
  enum class Outcome { kWritten, kFailed, kToKeep };
  // Writes now, unless writes are being kept. The first write that finds the store locked
  // turns keeping on and, like every later one, is to be kept by the caller.
  Outcome WriteNow(const std::function<int()>& write);
  // Turns keeping on after a write found the store locked by another process.
  void StartKeeping(int rc);
  int WritePending();
  // Reports the kept changes as lost, and forgets them.
  void DropKept(const std::string& why);
  void KeepSet(const std::string& key, const std::string& name, std::uint32_t type,
               std::string bytes);
  // The last kept set or delete of the value; nullptr when there is none.
  PendingWrite* LastPending(const std::string& key, const std::string& name);
  bool IsPendingKey(const std::string& key, std::string* stored) const;
  // The first problem of this store goes to standard error; later ones would only repeat it.
  void Report(int rc);

  std::string m_strPath;
  // Declared before the statements so that they are finalized before the connection closes.
  std::unique_ptr<sqlite3, DbCloser> m_pDb;
  bool m_bReported = false;
  bool m_bReadOnly = false;     // opened for reading only: writes fail
  bool m_bCannotWrite = false;  // opening for writing failed where only a write could
  bool m_bKeeping = false;      // writes are kept in m_pending
  bool m_bToldLocked = false;   // the lock was reported, once a store
  std::vector<PendingWrite> m_pending;
  SqliteTransaction::Statements m_transaction;
  int m_nGroupDepth = 0;
  std::unique_ptr<SqliteTransaction> m_pGroup;  // the open group's transaction
  int m_nGroupResult = SQLITE_OK;               // the group's first failure
  SqliteStatement m_findKey;
  SqliteStatement m_insertKey;
  SqliteStatement m_selectValue;
  SqliteStatement m_upsertValue;
  SqliteStatement m_deleteValue;
  SqliteStatement m_nameAt;
  SqliteStatement m_names;
};

void Store::Report(int rc) {
  if (m_bReported) return;
  m_bReported = true;
  PrintProblem(m_strPath, SqliteText(m_pDb.get(), rc));
}

// Told when the store cannot be used at all; `problem` is what stopped it.
std::u16string UnusableText(const std::string& path, const std::string& problem) {
  return u"The settings file " + Utf8ToUtf16(path) + u" cannot be used (" + Utf8ToUtf16(problem) +
         u"). Tanzaku runs on its default settings and leaves the file as it is.";
}

std::unique_ptr<Store> Store::Open(const std::string& path) {
  const auto unusable = [&](const std::string& problem) -> std::unique_ptr<Store> {
    PrintProblem(path, problem);
    Warn(UnusableText(path, problem));
    return nullptr;
  };
  if (path.empty()) return unusable("no file given");
  std::string problem = MakeParentFolders(path);
  if (problem.empty()) problem = MakeDatabaseFile(path);
  if (!problem.empty()) return unusable(problem);
  std::unique_ptr<Store> store = Connect(path, false, &problem);
  if (problem.empty()) return store;
  if (!store->m_bCannotWrite) return unusable(problem);
  // Nothing was written: what the file holds is read as it is, and kept so.
  const std::string whyReadOnly = problem;
  store.reset();
  store = Connect(path, true, &problem);
  if (!problem.empty()) return unusable(whyReadOnly + "; " + problem);
  store->m_bReported = true;  // every write fails alike; the line below says it once
  PrintProblem(path, whyReadOnly + ": read only, changes are not kept");
  Warn(u"The settings file " + Utf8ToUtf16(path) + u" cannot be written (" +
       Utf8ToUtf16(whyReadOnly) +
       u"). Tanzaku reads the settings it holds, but changes made now are not kept.");
  return store;
}

std::unique_ptr<Store> Store::Connect(const std::string& path, bool readOnly,
                                      std::string* problem) {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  if (!readOnly) {
    // No SQLITE_OPEN_CREATE: the file exists with its mode by now, and must not be remade.
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  } else {
    // Reading a WAL database needs its -shm, which a read-only folder or a full disk cannot
    // make. With no WAL content waiting the file alone holds everything, and is read as
    // immutable, touching no side file (no other copy writes it: the single-instance guard);
    // else the -wal must be read, through an existing -shm.
    struct stat wal {};
    const bool walContent = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    rc = walContent ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
                    : sqlite3_open_v2((FileUri(path) + "?immutable=1").c_str(), &db,
                                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  }
  auto store = std::make_unique<Store>(path, db);
  store->m_bReadOnly = readOnly;
  *problem = rc == SQLITE_OK ? store->OpenSchema() : SqliteText(db, rc);
  return store;
}

// Checks what the file holds before anything is written to it, then brings the schema to this
// program's version and prepares the statements. Returns an empty text on success.
std::string Store::OpenSchema() {
  sqlite3* db = m_pDb.get();
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyWaitMs);
  // The file may come from anywhere: no schema tricks, no functions run from its triggers.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

  const auto readInt = [db](const char* sql, std::int64_t* value) {
    SqliteStatement statement;
    int rc = statement.Prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    SqliteStatement::Use use(statement);
    rc = use.Step();
    if (rc != SQLITE_ROW) return rc;
    *value = use.ColumnInt64(0);
    return SQLITE_OK;
  };

  // SQLite falls back to reading a file it may not write; such a file is opened again for reading
  // only (see Open). Checked before the first read, which would leave WAL side files behind.
  if (!m_bReadOnly && sqlite3_db_readonly(db, "main") != 0) return OpenFailure(SQLITE_READONLY);
  std::int64_t version = 0;
  int rc = readInt("PRAGMA user_version", &version);  // the first read: a non-database fails here
  if (rc != SQLITE_OK) return OpenFailure(rc);
  if (version > kSchemaVersion)
    return "schema version " + std::to_string(version) + " is newer than this program's " +
           std::to_string(kSchemaVersion);
  if (version < 0) return "unknown schema version " + std::to_string(version);
  {
    // A damaged file is read wrongly and written worse (with a broken unique index a value is
    // stored twice and the stale copy read back): it is no store. The full check, since the
    // quick one leaves indexes out: about 15 ms on 8,000 records (bench/registry_bench).
    SqliteStatement check;
    rc = check.Prepare(db, "PRAGMA integrity_check(1)");
    if (rc != SQLITE_OK) return OpenFailure(rc);
    SqliteStatement::Use use(check);
    rc = use.Step();
    if (rc != SQLITE_ROW) return OpenFailure(rc);
    if (const std::string_view result = use.ColumnText(0); result != "ok")
      return "damaged: " + std::string(result);
  }
  if (version == 0) {
    std::int64_t objects = 0;
    rc = readInt("SELECT count(*) FROM sqlite_schema", &objects);
    if (rc != SQLITE_OK) return OpenFailure(rc);
    if (objects != 0) return "a database of another program (no registry schema version)";
  } else if (version == kSchemaVersion) {
    // Tables that do not fit are found before the switch to WAL writes to the file.
    if (std::string problem = Prepare(); !problem.empty()) return problem;
  }

  const std::pair<SqliteStatement*, const char*> transactionStatements[] = {
      {&m_transaction.begin, "BEGIN IMMEDIATE"},
      {&m_transaction.commit, "COMMIT"},
      {&m_transaction.rollback, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : transactionStatements) {
    rc = statement->Prepare(db, sql);
    if (rc != SQLITE_OK) return OpenFailure(rc);
  }
  // A store that can only be read is taken as it is, in whatever journal mode it has.
  if (m_bReadOnly) return version == kSchemaVersion ? std::string() : "no settings stored yet";
  {
    SqliteStatement wal;
    rc = wal.Prepare(db, "PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return OpenFailure(rc);
    SqliteStatement::Use use(wal);
    rc = use.Step();
    if (rc != SQLITE_ROW) return OpenFailure(rc);
  }
  // In WAL a commit stays atomic without a sync of its own: a killed process loses nothing it
  // committed, and only a power cut can take back the last commits, whole.
  rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return OpenFailure(rc);

  if (version == kSchemaVersion) return {};

  SqliteTransaction transaction(db, m_transaction);
  rc = transaction.Begin();
  if (rc != SQLITE_OK) return OpenFailure(rc);
  // Another copy may have changed the schema since the first look.
  rc = readInt("PRAGMA user_version", &version);
  if (rc != SQLITE_OK) return OpenFailure(rc);
  if (version > kSchemaVersion) return "schema version " + std::to_string(version) + " is newer";
  for (std::int64_t step = version; step < kSchemaVersion; ++step) {
    rc = sqlite3_exec(db, kSchemaSteps[step], nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return OpenFailure(rc);
  }
  // PRAGMA takes no bound parameters; the text is made from this program's own constant.
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  rc = sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return OpenFailure(rc);
  rc = transaction.Commit();
  if (rc != SQLITE_OK) return OpenFailure(rc);
  return Prepare();
}

std::string Store::OpenFailure(int rc) {
  if (IsUnwritable(rc)) m_bCannotWrite = true;
  return SqliteText(m_pDb.get(), rc);
}

// Preparing every statement once also checks that the tables have the columns and the key this
// program relies on.
std::string Store::Prepare() {
  const std::pair<SqliteStatement*, const char*> statements[] = {
      {&m_findKey, "SELECT path FROM keys WHERE path = ?1"},
      {&m_insertKey, "INSERT INTO keys (path) VALUES (?1) ON CONFLICT (path) DO NOTHING"},
      {&m_selectValue, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2"},
      {&m_upsertValue,
       "INSERT INTO vals (key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
       "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data"},
      {&m_deleteValue, "DELETE FROM vals WHERE key = ?1 AND name = ?2"},
      {&m_nameAt, "SELECT name FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2"},
      {&m_names, "SELECT name FROM vals WHERE key = ?1 ORDER BY rowid"},
  };
  for (const auto& [statement, sql] : statements) {
    const int rc = statement->Prepare(m_pDb.get(), sql);
    if (rc != SQLITE_OK) return SqliteText(m_pDb.get(), rc);
  }
  return {};
}

std::optional<std::string> Store::FindKey(const std::string& key) {
  {
    SqliteStatement::Use use(m_findKey);
    int rc = use.BindText(1, key);
    if (rc == SQLITE_OK) rc = use.Step();
    if (rc == SQLITE_ROW) return std::string(use.ColumnText(0));
    if (rc != SQLITE_DONE) Report(rc);
  }
  if (std::string stored; IsPendingKey(key, &stored)) return stored;
  return std::nullopt;
}

bool Store::IsPendingKey(const std::string& key, std::string* stored) const {
  for (const PendingWrite& write : m_pending) {
    if (write.kind != PendingWrite::Kind::kCreateKey || write.key.size() < key.size()) continue;
    // A kept key brings its parents along.
    const std::string_view head = std::string_view(write.key).substr(0, key.size());
    if (SameKey(head, key) &&
        (write.key.size() == key.size() || write.key[key.size()] == kSeparator)) {
      *stored = std::string(head);
      return true;
    }
  }
  return false;
}

Store::PendingWrite* Store::LastPending(const std::string& key, const std::string& name) {
  for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
    if (it->kind != PendingWrite::Kind::kCreateKey && it->name == name && SameKey(it->key, key))
      return &*it;
  }
  return nullptr;
}

int Store::InTransaction(const std::function<int()>& write) {
  if (m_nGroupDepth > 0 && (m_pGroup || m_nGroupResult != SQLITE_OK)) {
    if (m_nGroupResult != SQLITE_OK) return m_nGroupResult;
    const int rc = write();
    if (rc != SQLITE_OK) {
      m_nGroupResult = rc;
      m_pGroup.reset();  // rolls the whole group back
    }
    return rc;
  }
  SqliteTransaction transaction(m_pDb.get(), m_transaction);
  int rc = transaction.Begin();
  if (rc == SQLITE_OK) rc = write();
  if (rc == SQLITE_OK) rc = transaction.Commit();
  return rc;
}

void Store::BeginGroup() {
  if (m_nGroupDepth > 0) {
    ++m_nGroupDepth;
    return;
  }
  const bool keeping = !WriteKept(0);
  ++m_nGroupDepth;
  if (keeping) return;
  m_nGroupResult = SQLITE_OK;
  auto group = std::make_unique<SqliteTransaction>(m_pDb.get(), m_transaction);
  const int rc = group->Begin();
  if (rc == SQLITE_OK) {
    m_pGroup = std::move(group);
  } else if (IsLocked(rc)) {
    StartKeeping(rc);  // the kept writes go in one transaction at the end: still whole
  } else {
    Report(rc);
    m_nGroupResult = rc;
  }
}

void Store::EndGroup() {
  if (m_nGroupDepth == 0 || --m_nGroupDepth > 0) return;
  std::unique_ptr<SqliteTransaction> group = std::move(m_pGroup);
  m_nGroupResult = SQLITE_OK;
  if (!group) return;
  const int rc = group->Commit();
  if (rc != SQLITE_OK) Report(rc);
}

Store::Outcome Store::WriteNow(const std::function<int()>& write) {
  // Later writes go after the kept ones, never before them.
  if (!WriteKept(0)) return Outcome::kToKeep;
  const int rc = InTransaction(write);
  if (rc == SQLITE_OK) return Outcome::kWritten;
  if (!IsLocked(rc)) {
    Report(rc);
    return Outcome::kFailed;
  }
  StartKeeping(rc);
  return Outcome::kToKeep;
}

void Store::StartKeeping(int rc) {
  m_bKeeping = true;
  sqlite3_busy_timeout(m_pDb.get(), 0);  // no later write waits for the lock this run
  if (std::exchange(m_bToldLocked, true)) return;
  PrintProblem(m_strPath, SqliteText(m_pDb.get(), rc) +
                              ": changes are kept and written once it takes writes again");
  Warn(u"The settings file " + Utf8ToUtf16(m_strPath) +
       u" is locked by another program. Tanzaku keeps the changes and saves them as soon as the "
       u"lock goes.");
}

int Store::InsertKeyRows(const std::string& key) {
  // The parents first, then the key; the root is not a row, it always exists.
  int rc = SQLITE_OK;
  for (std::size_t end = key.find(kSeparator, kRootKey.size() + 1); rc == SQLITE_OK;
       end = key.find(kSeparator, end + 1)) {
    SqliteStatement::Use use(m_insertKey);
    rc = use.BindText(1, std::string_view(key).substr(0, end));
    if (rc == SQLITE_OK) rc = use.Step();
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (end == std::string::npos) break;
  }
  return rc;
}

int Store::UpsertRow(const std::string& key, const std::string& name, std::uint32_t type,
                     const void* data, std::uint32_t size) {
  SqliteStatement::Use use(m_upsertValue);
  int rc = use.BindText(1, key);
  if (rc == SQLITE_OK) rc = use.BindText(2, name);
  if (rc == SQLITE_OK) rc = use.BindInt64(3, type);
  if (rc == SQLITE_OK) rc = use.BindBlob(4, data, size);
  if (rc == SQLITE_OK) rc = use.Step();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Store::DeleteRow(const std::string& key, const std::string& name, int* changes) {
  SqliteStatement::Use use(m_deleteValue);
  int rc = use.BindText(1, key);
  if (rc == SQLITE_OK) rc = use.BindText(2, name);
  if (rc == SQLITE_OK) rc = use.Step();
  if (rc != SQLITE_DONE) return rc;
  *changes = sqlite3_changes(m_pDb.get());
  return SQLITE_OK;
}

int Store::WritePending() {
  return InTransaction([this] {
    int step = SQLITE_OK;
    for (const PendingWrite& write : m_pending) {
      if (step != SQLITE_OK) break;
      int changes = 0;
      switch (write.kind) {
        case PendingWrite::Kind::kCreateKey: step = InsertKeyRows(write.key); break;
        case PendingWrite::Kind::kSet:
          step = UpsertRow(write.key, write.name, write.type, write.data.data(),
                           static_cast<std::uint32_t>(write.data.size()));
          break;
        case PendingWrite::Kind::kDelete: step = DeleteRow(write.key, write.name, &changes); break;
      }
    }
    return step;
  });
}

bool Store::WriteKept(int waitMs) {
  if (!m_bKeeping) return true;
  if (m_nGroupDepth > 0) return false;
  int rc = SQLITE_OK;
  if (!m_pending.empty()) {
    sqlite3_busy_timeout(m_pDb.get(), waitMs);
    rc = WritePending();
    sqlite3_busy_timeout(m_pDb.get(), 0);
  }
  if (IsLocked(rc)) return false;
  if (rc != SQLITE_OK) {
    DropKept(SqliteText(m_pDb.get(), rc));
  } else {
    m_pending.clear();
    m_bKeeping = false;
  }
  return true;
}

void Store::DropKept(const std::string& why) {
  PrintProblem(m_strPath,
               std::to_string(m_pending.size()) + " kept changes were not written: " + why);
  m_pending.clear();
  m_bKeeping = false;
}

void Store::Finish() {
  if (!WriteKept(kBusyWaitMs)) DropKept(sqlite3_errstr(SQLITE_BUSY));
}

std::optional<std::string> Store::CreateKey(const std::string& key) {
  if (auto existing = FindKey(key)) return existing;
  switch (WriteNow([&] { return InsertKeyRows(key); })) {
    case Outcome::kWritten: return FindKey(key);
    case Outcome::kFailed: return std::nullopt;
    case Outcome::kToKeep: break;
  }
  m_pending.push_back({PendingWrite::Kind::kCreateKey, key, {}, 0, {}});
  return key;
}

int Store::Query(const std::string& key, const std::string& name, void* data, std::uint32_t* size,
                 std::uint32_t* type) {
  const auto copyOut = [&](std::string_view bytes, std::uint32_t valueType) {
    const auto valueSize = static_cast<std::uint32_t>(bytes.size());
    const bool fits = valueSize <= *size;
    if (fits && data && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    *size = valueSize;
    if (type) *type = valueType;
    return fits ? 1 : -1;
  };
  if (const PendingWrite* kept = LastPending(key, name)) {
    if (kept->kind == PendingWrite::Kind::kDelete) return 0;
    return copyOut(kept->data, kept->type);
  }
  SqliteStatement::Use use(m_selectValue);
  int rc = use.BindText(1, key);
  if (rc == SQLITE_OK) rc = use.BindText(2, name);
  if (rc == SQLITE_OK) rc = use.Step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) Report(rc);
    return 0;
  }
  return copyOut(use.ColumnBlob(1), static_cast<std::uint32_t>(use.ColumnInt64(0)));
}

bool Store::Set(const std::string& key, const std::string& name, std::uint32_t type,
                const void* data, std::uint32_t size) {
  switch (WriteNow([&] { return UpsertRow(key, name, type, data, size); })) {
    case Outcome::kWritten: return true;
    case Outcome::kFailed: return false;
    case Outcome::kToKeep: break;
  }
  KeepSet(key, name, type,
          size ? std::string(static_cast<const char*>(data), size) : std::string());
  return true;
}

void Store::KeepSet(const std::string& key, const std::string& name, std::uint32_t type,
                    std::string bytes) {
  // A value set again replaces its kept write in place: the list stays as long as the names.
  if (PendingWrite* kept = LastPending(key, name); kept && kept->kind == PendingWrite::Kind::kSet) {
    kept->type = type;
    kept->data = std::move(bytes);
  } else {
    m_pending.push_back({PendingWrite::Kind::kSet, key, name, type, std::move(bytes)});
  }
}

bool Store::Delete(const std::string& key, const std::string& name) {
  int changes = 0;
  switch (WriteNow([&] { return DeleteRow(key, name, &changes); })) {
    case Outcome::kWritten: return changes > 0;
    case Outcome::kFailed: return false;
    case Outcome::kToKeep: break;
  }
  std::uint32_t size = 0;
  if (Query(key, name, nullptr, &size, nullptr) == 0) return false;  // nothing to delete
  m_pending.push_back({PendingWrite::Kind::kDelete, key, name, 0, {}});
  return true;
}

// Counts down to the write a test asked to fail; 0 when none is asked for.
int g_nFailingWrite = 0;

int InjectedFault() {
  if (g_nFailingWrite == 0) return SQLITE_OK;
  return --g_nFailingWrite == 0 ? SQLITE_FULL : SQLITE_OK;
}

bool Store::Apply(const std::string& key, const std::vector<std::optional<std::string>>& names,
                  const RegBatch& batch) {
  const auto& writes = batch.Writes();
  const auto writeAll = [&] {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      if (!names[i]) continue;
      int rc = InjectedFault();
      if (rc != SQLITE_OK) return rc;
      int changes = 0;
      const RegBatch::Write& write = writes[i];
      rc = write.remove ? DeleteRow(key, *names[i], &changes)
                        : UpsertRow(key, *names[i], write.type, write.data.data(),
                                    std::uint32_t(write.data.size()));
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  };
  switch (WriteNow(writeAll)) {
    case Outcome::kWritten: return true;
    case Outcome::kFailed: return false;
    case Outcome::kToKeep: break;
  }
  // Kept writes are written in one transaction, so the batch stays whole.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (!names[i]) continue;
    if (writes[i].remove) {
      m_pending.push_back({PendingWrite::Kind::kDelete, key, *names[i], 0, {}});
    } else {
      KeepSet(key, *names[i], writes[i].type,
              std::string(writes[i].data.begin(), writes[i].data.end()));
    }
  }
  return true;
}

std::optional<std::string> Store::NameAt(const std::string& key, std::uint32_t index) {
  if (!m_pending.empty()) {
    std::optional<std::vector<std::string>> names = Names(key);
    if (!names || index >= names->size()) return std::nullopt;
    return std::move((*names)[index]);
  }
  SqliteStatement::Use use(m_nameAt);
  int rc = use.BindText(1, key);
  if (rc == SQLITE_OK) rc = use.BindInt64(2, index);
  if (rc == SQLITE_OK) rc = use.Step();
  if (rc == SQLITE_ROW) return std::string(use.ColumnText(0));
  if (rc != SQLITE_DONE) Report(rc);
  return std::nullopt;
}

std::optional<std::vector<std::string>> Store::Names(const std::string& key) {
  SqliteStatement::Use use(m_names);
  int rc = use.BindText(1, key);
  std::vector<std::string> names;
  if (rc == SQLITE_OK) {
    while ((rc = use.Step()) == SQLITE_ROW) names.emplace_back(use.ColumnText(0));
  }
  if (rc != SQLITE_DONE) {
    Report(rc);
    return std::nullopt;
  }
  // Kept writes in their order, as the store will have them: a new value goes last.
  for (const PendingWrite& write : m_pending) {
    if (write.kind == PendingWrite::Kind::kCreateKey || !SameKey(write.key, key)) continue;
    const auto found = std::find(names.begin(), names.end(), write.name);
    if (write.kind == PendingWrite::Kind::kDelete && found != names.end()) names.erase(found);
    if (write.kind == PendingWrite::Kind::kSet && found == names.end()) names.push_back(write.name);
  }
  return names;
}

// Only the user-interface thread uses the registry.
std::unique_ptr<Store> g_pStore;
std::string g_strPath;
// Counts the stores opened, so a handle never reaches a store other than the one it came from.
std::uint64_t g_nGeneration = 0;

// One spelling for each file, whatever the path given: the single-instance guard is named by it.
// Taken once the file exists, so that every link on the way is resolved.
std::string IdentityPath(const std::string& path) {
  const std::string full = FullPath(path);
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(full, ec);
  return ec ? full : canonical.string();
}

Store* StoreOf(std::uint64_t generation) {
  return generation == g_nGeneration ? g_pStore.get() : nullptr;
}

}  // namespace

bool Registry::Open(const std::string& path) {
  Close();
  g_warnings.clear();  // they were about the store closed
  try {
    g_pStore = Store::Open(path);
  } catch (...) {
    g_pStore.reset();
  }
  g_strPath = IdentityPath(path);
  return g_pStore != nullptr;
}

RegGroup::RegGroup() {
  if (g_pStore) g_pStore->BeginGroup();
  m_nStore = g_nGeneration;
}

RegGroup::~RegGroup() {
  try {
    if (Store* store = StoreOf(m_nStore)) store->EndGroup();
  } catch (...) {
  }
}

void Registry::Close() {
  try {
    if (g_pStore) g_pStore->Finish();
  } catch (...) {
  }
  g_pStore.reset();
  ++g_nGeneration;
}

bool Registry::WriteKept() {
  try {
    return !g_pStore || g_pStore->WriteKept(0);
  } catch (...) {
    return false;
  }
}

void Registry::WriteKeptBeforeClosing() {
  try {
    if (!g_pStore || g_pStore->WriteKept(kBusyWaitMs)) return;
    Warn(u"The settings file " + Utf8ToUtf16(g_pStore->Path()) +
         u" is still locked by another program, so the changes of this session are not saved "
         u"yet. Tanzaku tries once more when this message is closed; if the file is still "
         u"locked then, they are lost.");
  } catch (...) {
  }
}

void Registry::SetWarningHandler(WarningHandler handler) {
  g_warningHandler = std::move(handler);
  if (!g_warningHandler) return;
  for (std::u16string& text : std::exchange(g_warnings, {})) Warn(std::move(text));
}

bool Registry::IsAvailable() { return g_pStore != nullptr; }

const std::string& Registry::Path() { return g_strPath; }

std::string Registry::DefaultPath() {
  const auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  try {
    if (std::string path = env("TANZAKU_REGISTRY"); !path.empty()) return path;
    std::filesystem::path config = env("XDG_CONFIG_HOME");
    if (!config.is_absolute()) {  // a relative value is to be ignored
      std::string home = env("HOME");
      if (home.empty()) {
        long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
          home = found->pw_dir;
      }
      if (home.empty()) return {};
      config = std::filesystem::path(home) / ".config";
    }
    return (config / "tanzaku" / "registry.sqlite3").string();
  } catch (...) {
    return {};
  }
}

RegKey::RegKey(std::u16string path, bool writable)
    : m_path(std::move(path)),
      m_bWritable(writable),
      m_bOpen(true),
      m_strKey(Utf16ToUtf8(m_path)),
      m_nStore(g_nGeneration) {}

RegKey::RegKey(RegKey&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_bWritable(other.m_bWritable),
      m_bOpen(std::exchange(other.m_bOpen, false)),
      m_strKey(std::move(other.m_strKey)),
      m_nStore(other.m_nStore) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    m_path = std::move(other.m_path);
    m_bWritable = other.m_bWritable;
    m_bOpen = std::exchange(other.m_bOpen, false);
    m_strKey = std::move(other.m_strKey);
    m_nStore = other.m_nStore;
  }
  return *this;
}

RegKey::~RegKey() = default;

std::optional<RegKey> RegKey::OpenKey(std::u16string_view path, bool writable, bool create) {
  try {
    Store* store = StoreOf(g_nGeneration);
    const std::optional<std::string> key = StoredKeyPath(path);
    if (!store || !key) return std::nullopt;
    const std::optional<std::string> stored =
        create ? store->CreateKey(*key) : store->FindKey(*key);
    if (!stored) return std::nullopt;
    return RegKey(Utf8ToUtf16(*stored), writable);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<RegKey> RegKey::OpenForRead(std::u16string_view path) {
  return OpenKey(path, false, false);
}

std::optional<RegKey> RegKey::OpenFullAccess(std::u16string_view path) {
  return OpenKey(path, true, false);
}

std::optional<RegKey> RegKey::CreateOrOpen(std::u16string_view path) {
  return OpenKey(path, true, true);
}

bool RegKey::QueryValue(std::u16string_view name, void* data, std::uint32_t* size,
                        std::uint32_t* type) const {
  try {
    Store* store = m_bOpen ? StoreOf(m_nStore) : nullptr;
    const std::optional<std::string> storedName = StorableText(name);
    if (!store || !size || !storedName) return false;
    // Without a buffer only the size and the type are asked for.
    std::uint32_t capacity = data ? *size : UINT32_MAX;
    std::uint32_t valueType = 0;
    const int found = store->Query(m_strKey, *storedName, data, &capacity, &valueType);
    if (found == 0) return false;
    *size = capacity;
    if (type) *type = valueType;
    return found > 0;
  } catch (...) {
    return false;
  }
}

bool RegKey::SetValue(std::u16string_view name, std::uint32_t type, const void* data,
                      std::uint32_t size) {
  try {
    Store* store = m_bOpen && m_bWritable ? StoreOf(m_nStore) : nullptr;
    const std::optional<std::string> storedName = StorableText(name);
    if (!store || !storedName || (!data && size != 0)) return false;
    return store->Set(m_strKey, *storedName, type, data, size);
  } catch (...) {
    return false;
  }
}

bool RegKey::DeleteValue(std::u16string_view name) {
  try {
    Store* store = m_bOpen && m_bWritable ? StoreOf(m_nStore) : nullptr;
    const std::optional<std::string> storedName = StorableText(name);
    if (!store || !storedName) return false;
    return store->Delete(m_strKey, *storedName);
  } catch (...) {
    return false;
  }
}

void RegBatch::Set(std::u16string_view name, std::uint32_t type, const void* data,
                   std::uint32_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  m_writes.push_back(
      {std::u16string(name), false, type,
       bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>()});
}

void RegBatch::SetString(std::u16string_view name, std::u16string_view text) {
  m_writes.push_back({std::u16string(name), false, REG_SZ, EncodeRegString(text)});
}

void RegBatch::Delete(std::u16string_view name) {
  m_writes.push_back({std::u16string(name), true, 0, {}});
}

bool RegKey::Apply(const RegBatch& batch) {
  try {
    Store* store = m_bOpen && m_bWritable ? StoreOf(m_nStore) : nullptr;
    if (!store) return false;
    std::vector<std::optional<std::string>> names;
    names.reserve(batch.Writes().size());
    bool allNames = true;
    for (const RegBatch::Write& write : batch.Writes()) {
      names.push_back(StorableText(write.name));
      allNames = allNames && names.back().has_value();
    }
    return store->Apply(m_strKey, names, batch) && allNames;
  } catch (...) {
    return false;
  }
}

void Registry::FailWriteForTesting(int nth) { g_nFailingWrite = nth; }

bool RegKey::EnumValue(std::uint32_t index, std::u16string* name,
                       std::uint32_t nameBufferChars) const {
  try {
    Store* store = m_bOpen ? StoreOf(m_nStore) : nullptr;
    if (!store || !name) return false;
    const std::optional<std::string> stored = store->NameAt(m_strKey, index);
    if (!stored) return false;
    std::u16string found = Utf8ToUtf16(*stored);
    if (found.size() >= nameBufferChars) return false;  // no room for its NUL
    *name = std::move(found);
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<std::vector<std::u16string>> RegKey::ValueNames() const {
  try {
    Store* store = m_bOpen ? StoreOf(m_nStore) : nullptr;
    if (!store) return std::nullopt;
    std::optional<std::vector<std::string>> stored = store->Names(m_strKey);
    if (!stored) return std::nullopt;
    std::vector<std::u16string> names;
    names.reserve(stored->size());
    for (const std::string& name : *stored) names.push_back(Utf8ToUtf16(name));
    return names;
  } catch (...) {
    return std::nullopt;
  }
}

void RegKey::Close() { m_bOpen = false; }

std::vector<std::uint8_t> EncodeRegString(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t ch : text) {
    bytes.push_back(std::uint8_t(ch & 0xFF));
    bytes.push_back(std::uint8_t(ch >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::u16string DecodeRegString(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t ch = char16_t(data[i] | (data[i + 1] << 8));
    if (ch == 0) break;
    text += ch;
  }
  return text;
}

}  // namespace platform
