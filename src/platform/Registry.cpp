#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

  // Prints one line and returns nullptr when the store cannot be used.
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
  std::optional<std::string> NameAt(const std::string& key, std::uint32_t index);
  std::optional<std::vector<std::string>> Names(const std::string& key);

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };

  std::string Prepare();
  std::string OpenSchema();
  // The first problem of this store goes to standard error; later ones would only repeat it.
  void Report(int rc);

  std::string m_strPath;
  // Declared before the statements so that they are finalized before the connection closes.
  std::unique_ptr<sqlite3, DbCloser> m_pDb;
  bool m_bReported = false;
  SqliteTransaction::Statements m_transaction;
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

std::unique_ptr<Store> Store::Open(const std::string& path) {
  if (path.empty()) {
    PrintProblem(path, "no file given");
    return nullptr;
  }
  std::string problem = MakeParentFolders(path);
  if (problem.empty()) problem = MakeDatabaseFile(path);
  if (!problem.empty()) {
    PrintProblem(path, problem);
    return nullptr;
  }
  sqlite3* db = nullptr;
  // No SQLITE_OPEN_CREATE: the file exists with its mode by now, and must not be remade.
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  auto store = std::make_unique<Store>(path, db);
  if (rc != SQLITE_OK) {
    PrintProblem(path, SqliteText(db, rc));
    return nullptr;
  }
  problem = store->OpenSchema();
  if (!problem.empty()) {
    PrintProblem(path, problem);
    return nullptr;
  }
  return store;
}

// Checks what the file holds before anything is written to it, then brings the schema to this
// program's version and prepares the statements. Returns an empty text on success.
std::string Store::OpenSchema() {
  sqlite3* db = m_pDb.get();
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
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

  // SQLite falls back to reading a file it may not write; that is no store. Checked before the
  // first read, which would leave WAL side files behind.
  if (sqlite3_db_readonly(db, "main") != 0) return sqlite3_errstr(SQLITE_READONLY);
  std::int64_t version = 0;
  int rc = readInt("PRAGMA user_version", &version);  // the first read: a non-database fails here
  if (rc != SQLITE_OK) return SqliteText(db, rc);
  if (version > kSchemaVersion)
    return "schema version " + std::to_string(version) + " is newer than this program's " +
           std::to_string(kSchemaVersion);
  if (version < 0) return "unknown schema version " + std::to_string(version);
  if (version == 0) {
    std::int64_t objects = 0;
    rc = readInt("SELECT count(*) FROM sqlite_schema", &objects);
    if (rc != SQLITE_OK) return SqliteText(db, rc);
    if (objects != 0) return "a database of another program (no registry schema version)";
  } else if (version == kSchemaVersion) {
    // Tables that do not fit are found before the switch to WAL writes to the file.
    if (std::string problem = Prepare(); !problem.empty()) return problem;
  }

  {
    SqliteStatement wal;
    rc = wal.Prepare(db, "PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return SqliteText(db, rc);
    SqliteStatement::Use use(wal);
    rc = use.Step();
    if (rc != SQLITE_ROW) return SqliteText(db, rc);
  }

  const std::pair<SqliteStatement*, const char*> transactionStatements[] = {
      {&m_transaction.begin, "BEGIN IMMEDIATE"},
      {&m_transaction.commit, "COMMIT"},
      {&m_transaction.rollback, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : transactionStatements) {
    rc = statement->Prepare(db, sql);
    if (rc != SQLITE_OK) return SqliteText(db, rc);
  }
  if (version == kSchemaVersion) return {};

  SqliteTransaction transaction(db, m_transaction);
  rc = transaction.Begin();
  if (rc != SQLITE_OK) return SqliteText(db, rc);
  // Another copy may have changed the schema since the first look.
  rc = readInt("PRAGMA user_version", &version);
  if (rc != SQLITE_OK) return SqliteText(db, rc);
  if (version > kSchemaVersion) return "schema version " + std::to_string(version) + " is newer";
  for (std::int64_t step = version; step < kSchemaVersion; ++step) {
    rc = sqlite3_exec(db, kSchemaSteps[step], nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return SqliteText(db, rc);
  }
  // PRAGMA takes no bound parameters; the text is made from this program's own constant.
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  rc = sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return SqliteText(db, rc);
  rc = transaction.Commit();
  if (rc != SQLITE_OK) return SqliteText(db, rc);
  return Prepare();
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
  SqliteStatement::Use use(m_findKey);
  int rc = use.BindText(1, key);
  if (rc == SQLITE_OK) rc = use.Step();
  if (rc == SQLITE_ROW) return std::string(use.ColumnText(0));
  if (rc != SQLITE_DONE) Report(rc);
  return std::nullopt;
}

std::optional<std::string> Store::CreateKey(const std::string& key) {
  if (auto existing = FindKey(key)) return existing;
  SqliteTransaction transaction(m_pDb.get(), m_transaction);
  int rc = transaction.Begin();
  // The parents first, then the key; the root is not a row, it always exists.
  for (std::size_t end = key.find(kSeparator, kRootKey.size() + 1); rc == SQLITE_OK;
       end = key.find(kSeparator, end + 1)) {
    SqliteStatement::Use use(m_insertKey);
    rc = use.BindText(1, std::string_view(key).substr(0, end));
    if (rc == SQLITE_OK) rc = use.Step();
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (end == std::string::npos) break;
  }
  if (rc == SQLITE_OK) rc = transaction.Commit();
  if (rc != SQLITE_OK) {
    Report(rc);
    return std::nullopt;
  }
  return FindKey(key);
}

int Store::Query(const std::string& key, const std::string& name, void* data, std::uint32_t* size,
                 std::uint32_t* type) {
  SqliteStatement::Use use(m_selectValue);
  int rc = use.BindText(1, key);
  if (rc == SQLITE_OK) rc = use.BindText(2, name);
  if (rc == SQLITE_OK) rc = use.Step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) Report(rc);
    return 0;
  }
  const std::string_view bytes = use.ColumnBlob(1);
  const auto valueSize = static_cast<std::uint32_t>(bytes.size());
  const bool fits = valueSize <= *size;
  if (fits && data && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  *size = valueSize;
  if (type) *type = static_cast<std::uint32_t>(use.ColumnInt64(0));
  return fits ? 1 : -1;
}

bool Store::Set(const std::string& key, const std::string& name, std::uint32_t type,
                const void* data, std::uint32_t size) {
  SqliteTransaction transaction(m_pDb.get(), m_transaction);
  int rc = transaction.Begin();
  if (rc == SQLITE_OK) {
    SqliteStatement::Use use(m_upsertValue);
    rc = use.BindText(1, key);
    if (rc == SQLITE_OK) rc = use.BindText(2, name);
    if (rc == SQLITE_OK) rc = use.BindInt64(3, type);
    if (rc == SQLITE_OK) rc = use.BindBlob(4, data, size);
    if (rc == SQLITE_OK) rc = use.Step();
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = transaction.Commit();
  if (rc != SQLITE_OK) Report(rc);
  return rc == SQLITE_OK;
}

bool Store::Delete(const std::string& key, const std::string& name) {
  SqliteTransaction transaction(m_pDb.get(), m_transaction);
  int rc = transaction.Begin();
  int changes = 0;
  if (rc == SQLITE_OK) {
    SqliteStatement::Use use(m_deleteValue);
    rc = use.BindText(1, key);
    if (rc == SQLITE_OK) rc = use.BindText(2, name);
    if (rc == SQLITE_OK) rc = use.Step();
    if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
      changes = sqlite3_changes(m_pDb.get());
    }
  }
  if (rc == SQLITE_OK) rc = transaction.Commit();
  if (rc != SQLITE_OK) Report(rc);
  return rc == SQLITE_OK && changes > 0;
}

std::optional<std::string> Store::NameAt(const std::string& key, std::uint32_t index) {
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
  if (rc == SQLITE_DONE) return names;
  Report(rc);
  return std::nullopt;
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
  try {
    g_pStore = Store::Open(path);
  } catch (...) {
    g_pStore.reset();
  }
  g_strPath = IdentityPath(path);
  return g_pStore != nullptr;
}

void Registry::Close() {
  g_pStore.reset();
  ++g_nGeneration;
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

}  // namespace platform
