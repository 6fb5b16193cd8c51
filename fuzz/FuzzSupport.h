#pragma once
// What the fuzz targets share: one headless host and a private folder for the whole process,
// a fresh settings store for every input, and a byte reader that never runs dry.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/TanzakuApp.h"
#include "document/MakimonoDoc.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptRunner.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "views/MakimonoLegacyView.h"

namespace fuzz {

class Environment {
 public:
  static Environment& Get() {
    static Environment environment;
    return environment;
  }

  headless::HeadlessHost& Host() { return m_host; }
  std::filesystem::path File(const std::string& name) const { return m_dir / name; }
  std::string StorePath() const { return File("registry.sqlite3").string(); }

  // Closes the store, removes it with its journal and opens a new empty one.
  void FreshStore() {
    platform::Registry::Close();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      std::filesystem::remove(StorePath() + suffix);
    platform::Registry::Open(StorePath());
  }

  std::u16string WriteFile(const std::string& name, std::string_view bytes) const {
    std::ofstream(File(name), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return platform::Utf8ToUtf16(File(name).string());
  }

  // The whole program over a fresh store, its message loop this script.
  int RunProgram(const std::string& script, const std::string& commandLine) {
    FreshStore();
    std::istringstream in(script);
    std::ostringstream out, err;
    int result = 0;
    m_host.SetMessageLoop([&] {
      headless::ScriptRunner runner(m_host, out, err);
      result = runner.Run(in);
    });
    CTanzakuApp app(platform::Utf8ToUtf16(commandLine));
    AfxWinMain(app);
    m_host.TakeMessages();
    return result;
  }

 private:
  Environment() {
    char pattern[] = "/tmp/tanzaku-fuzz-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    // The single-instance guard and the editor's files stay in the private folder.
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    ::setenv("HOME", m_dir.c_str(), 1);
    platform::SetHost(&m_host);
    platform::SetAppName(u"Tanzaku");
    platform::Registry::Open(StorePath());
  }

  std::filesystem::path m_dir;
  headless::HeadlessHost m_host;
};

// Two lines in Shift_JIS: 月の道 / 《月》【つき】の道。
constexpr std::string_view kShortBook =
    "\x8C\x8E\x82\xCC\x93\xB9\n\x81\x73\x8C\x8E\x81\x74\x81\x79\x82\xC2\x82\xAB\x81\x7A\x82\xCC"
    "\x93\xB9\x81\x42\n";

// Long enough that a view shows its first page from a part before the rest is laid out: the
// way a record's display line and place are first used.
inline std::string LongBook() {
  std::string text;
  while (text.size() < 2 * 20000) text += kShortBook;  // at least 20,000 characters
  return text;
}

// The book at `path` opened in a page view as the frame opens it, read a little, then closed
// at once or after the rest of it is laid out.
inline void ReadBook(const std::u16string& path, bool closeEarly) {
  CMakimonoDoc doc;  // outlives its view
  CMakimonoLegacyView view;
  doc.AddView(&view);
  view.OnCreate();
  view.SetClientSize(240, 320);
  doc.LoadDocument(path);
  view.UpdateWindow();
  view.PageForward();
  view.LineBack();
  view.UpdateWindow();
  if (!closeEarly) {
    view.FinishLayout();
    view.PageForward();
    view.UpdateWindow();
  }
  view.DestroyWindow();
}

// Takes small numbers off the front of the input; the rest is the payload.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  // A value in [0, count), 0 once the input has run out.
  int Pick(int count) {
    if (m_at >= m_size || count <= 0) return 0;
    return int(m_data[m_at++] % unsigned(count));
  }
  std::string_view Rest() const {
    return m_at >= m_size
               ? std::string_view()
               : std::string_view(reinterpret_cast<const char*>(m_data) + m_at, m_size - m_at);
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

}  // namespace fuzz
