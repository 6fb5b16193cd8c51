#pragma once
// Helpers shared by the test executables.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <random>
#include <span>
#include <string>

namespace testsupport {

// The corpus book's path in tests/corpus (or $TANZAKU_CORPUS); nullopt, and the test failed,
// when it is not there.
std::optional<std::filesystem::path> CorpusFile(const std::string& name);

// A fresh folder under the system temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path File(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// Sets an environment variable for the object's life, then restores it (or its absence).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// A folder of executable stubs named as given, to stand for programs on a fake PATH.
void MakeStubPrograms(const std::filesystem::path& folder,
                      std::initializer_list<const char*> names);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// A text of fewer than `maxPieces` pieces drawn at random: hostile markup for property tests.
std::u16string RandomText(std::mt19937& random, std::span<const std::u16string> pieces,
                          int maxPieces);

// Stores "DefaultVal" with the settings a page view holds before any record (horizontal, no
// ruby, kinsoku 0, 14 pixels) in the open store: for tests whose books were laid out with
// those rather than the first-run settings.
void StoreBuiltInDefaultVal();

}  // namespace testsupport
