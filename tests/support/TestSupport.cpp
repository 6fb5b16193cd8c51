/*
 * Gives the tests their files, temporary folders, environment variables, stub programs, stored
 * defaults and random texts. TempDir and ScopedEnv undo their work in their destructors, so a test
 * that ends early still cleans up. Setup that cannot go on throws, while a missing corpus book
 * marks the test as failed and leaves the caller to stop.
 */
#include "TestSupport.h"

#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::optional<std::filesystem::path> CorpusFile(const std::string& name) {
  const char* overridden = std::getenv("TANZAKU_CORPUS");
  std::filesystem::path dir = overridden ? overridden : TANZAKU_CORPUS_DIR;
  std::filesystem::path file = dir / name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // The books live in the project: one missing is a broken checkout, never a reason to skip.
    ADD_FAILURE() << "corpus file missing: " << file;
    // ADD_FAILURE does not end the test, so the caller must check for nullopt before using the
    // path.
    return std::nullopt;
  }
  return file;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tanzaku-test-XXXXXX").string();
  // mkdtemp replaces the six X in place with a unique suffix, so the path is taken from the buffer
  // only after the call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // Errors go into this code instead of being thrown, because an exception leaving a destructor
  // would end the test program.
  std::error_code ec;
  // Tests may take away permissions to provoke errors; give them back so the folder can go.
  for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The iterator visits only what lies below the folder, so the folder itself is handled
  // separately.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

std::string ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
  // The old value is copied before setenv, which may invalidate the pointer from getenv.
  if (const char* old = std::getenv(name)) m_old = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  // An empty optional means the variable was not set before, which differs from being set to an
  // empty value.
  if (m_old)
    setenv(m_name.c_str(), m_old->c_str(), 1);
  else
    unsetenv(m_name.c_str());
}

void MakeStubPrograms(const std::filesystem::path& folder,
                      std::initializer_list<const char*> names) {
  std::filesystem::create_directories(folder);
  for (const char* name : names) {
    WriteBytes(folder / name, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
  }
}

void StoreBuiltInDefaultVal() {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  if (!key) throw std::runtime_error("no store for DefaultVal");
  const DocSettingsRecord record = EncodeDocSettings(DocSettings{});
  key->SetValue(settings::kDefaultValName, platform::REG_BINARY, record.data(),
                std::uint32_t(record.size()));
}

std::u16string RandomText(std::mt19937& random, std::span<const std::u16string> pieces,
                          int maxPieces) {
  std::u16string text;
  // Gives 0 to maxPieces - 1 pieces, so 5 yields at most 4 and the text may be empty. Both
  // maxPieces and the number of pieces must be above 0, as each is a divisor. Plain remainders of
  // the generator keep a seed's text the same with any standard library.
  const int count = int(random() % unsigned(maxPieces));
  for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
  return text;
}

}  // namespace testsupport
