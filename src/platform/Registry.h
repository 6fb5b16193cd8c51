#pragma once
// The registry of named, typed values under key paths, kept in one SQLite database.
// Key paths are relative to HKEY_CURRENT_USER, e.g. u"Software\\Mikazuki\\Tanzaku".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum RegType : std::uint32_t { REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

// A string value's bytes: UTF-16LE with its NUL.
std::vector<std::uint8_t> EncodeRegString(std::u16string_view text);
// The text of stored string bytes, up to the first NUL or the end; an odd last byte is ignored.
std::u16string DecodeRegString(const std::uint8_t* data, std::size_t size);

class Registry {
 public:
  // Opens (creating when absent) the store at `path` for this process and closes any
  // previous one. On failure the store is unavailable: keys cannot be opened or created,
  // one line naming the file and the SQLite error goes to standard error, and an existing
  // file is never deleted or recreated. A damaged file (its integrity check fails) is such a
  // failure. A store that can be read but not written (a read-only folder or file, a full
  // disk) is opened for reading only: every write fails. Returns whether the store is usable.
  //
  // Once a write finds the store locked by another process (after waiting for it once), that
  // write and every later one are kept in order, each read seeing them meanwhile, and written
  // in one go as soon as the store takes writes again: every later write and WriteKept try,
  // and none of them waits for the lock.
  static bool Open(const std::string& path);
  // Writes what is still kept, waiting for the lock once; kept changes it cannot write are lost.
  static void Close();
  static bool IsAvailable();
  // Writes the changes kept while another process locked the store, without waiting; true when
  // none is left kept.
  static bool WriteKept();
  // The last chance while the window is still there: writes what is kept, waiting for the lock
  // once. When it is still held the user is told, and Close tries once more.
  static void WriteKeptBeforeClosing();
  // The store last opened, usable or not, spelt the same whichever path named it (absolute, every
  // link resolved); empty before any.
  static const std::string& Path();
  // --registry is handled by the caller; then $TANZAKU_REGISTRY, then the XDG config folder.
  static std::string DefaultPath();
  // Tests: the nth value a batch writes from now on (1 the next one) fails as a full disk
  // would; 0 none.
  static void FailWriteForTesting(int nth);

  // What the user is to be told about the store, each once a store: that it cannot be used
  // (damaged, another program's, newer, out of reach), that it can only be read (changes are
  // not kept), that another process keeps it locked (changes then wait for the lock to go), and
  // that it is still locked at the close. The platform shows nothing itself: `handler` gets a
  // warning found before it was set at once, and each later one when it happens. nullptr stops
  // the calls.
  using WarningHandler = std::function<void(std::u16string_view text)>;
  static void SetWarningHandler(WarningHandler handler);
};

// While one lives, every write to the store joins one transaction, committed when it goes: after
// a crash or a failed write the store holds all the new values or all the old ones. Groups nest.
class RegGroup {
 public:
  RegGroup();
  RegGroup(const RegGroup&) = delete;
  RegGroup& operator=(const RegGroup&) = delete;
  ~RegGroup();

 private:
  std::uint64_t m_nStore;
};

// Sets and deletes of values of one key, applied together by RegKey::Apply.
class RegBatch {
 public:
  struct Write {
    std::u16string name;
    bool remove = false;  // a delete; type and data unused
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };

  void Set(std::u16string_view name, std::uint32_t type, const void* data, std::uint32_t size);
  void SetString(std::u16string_view name, std::u16string_view text);
  // Deleting a value that is absent is no failure.
  void Delete(std::u16string_view name);

  const std::vector<Write>& Writes() const { return m_writes; }
  bool Empty() const { return m_writes.empty(); }

 private:
  std::vector<Write> m_writes;
};

class RegKey {
 public:
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey();

  // Fails when the key does not exist.
  static std::optional<RegKey> OpenForRead(std::u16string_view path);
  // As OpenForRead, but the handle may also set and delete values.
  static std::optional<RegKey> OpenFullAccess(std::u16string_view path);
  // Creates the key and its missing parents; fails only when it cannot be made.
  // A path names a subkey: not empty, no empty component, no NUL.
  static std::optional<RegKey> CreateOrOpen(std::u16string_view path);

  // `*size` is the buffer size in bytes on entry and the value's size on return. Fails when
  // the value is absent or larger than the buffer; the buffer then is left unchanged (when it
  // is larger, `*size` and `*type` still tell the value's). A null `data` asks for size and type.
  bool QueryValue(std::u16string_view name, void* data, std::uint32_t* size,
                  std::uint32_t* type = nullptr) const;
  // Replaces the value as a whole; one transaction.
  bool SetValue(std::u16string_view name, std::uint32_t type, const void* data, std::uint32_t size);
  // Fails when the value is absent or the handle is only for reading.
  bool DeleteValue(std::u16string_view name);
  // Every write of the batch, in order, in one transaction: after a failure of the store or a
  // crash the key holds all of them or none. A name the store cannot hold is refused alone, as
  // SetValue refuses it, and the call then fails. Fails (writing nothing) when the handle is
  // only for reading.
  bool Apply(const RegBatch& batch);
  // The name of the value at `index`, in the order values were first created. Fails past the
  // last value, and when the name with its NUL needs more than `nameBufferChars` units.
  bool EnumValue(std::uint32_t index, std::u16string* name,
                 std::uint32_t nameBufferChars = 256) const;
  // Every value's name in the order values were first created, in one read of the key (an
  // enumeration by index reads past every earlier value again). nullopt when it cannot be read.
  std::optional<std::vector<std::u16string>> ValueNames() const;
  void Close();

 private:
  RegKey(std::u16string path, bool writable);
  static std::optional<RegKey> OpenKey(std::u16string_view path, bool writable, bool create);
  std::u16string m_path;  // full path, "HKEY_CURRENT_USER\\...", spelt as the key was created
  bool m_bWritable = false;
  bool m_bOpen = false;
  std::string m_strKey;        // m_path as stored
  std::uint64_t m_nStore = 0;  // the store the handle belongs to; it fails on any other
};

}  // namespace platform
