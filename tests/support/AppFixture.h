#pragma once
// The whole reader on the headless host over a fresh settings store; each Run is one start of
// the program, its message loop a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "app/TanzakuApp.h"
#include "document/SettingsStore.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptRunner.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace testsupport {

class AppFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The single-instance guard lives beside the test's store, never in the user's folder.
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    platform::SetHost(&host);
    ASSERT_TRUE(platform::Registry::Open(StorePath()));
  }
  void TearDown() override {
    platform::Registry::Close();
    platform::SetHost(nullptr);
  }

  std::string StorePath() const { return dir.File("registry.sqlite3").string(); }

  // A store that already holds settings, among them a page margin of 0: the pages of tests
  // measured without a margin are laid out as they were before a fresh store got one.
  static void StoreNoPageMargin() {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(settings::WriteString(*key, settings::kPageMargin.name, u"0"));
  }

  // Starts the program with this command line and script; the script's result.
  int Run(const std::string& script, const std::string& commandLine = "") {
    std::istringstream in(script);
    return Run(in, commandLine);
  }
  int Run(std::istream& in, const std::string& commandLine = "") {
    out.str("");
    err.str("");
    int result = 0;
    host.SetMessageLoop([&] {
      headless::ScriptRunner runner(host, out, err);
      result = runner.Run(in);
      if (onLoopEnd) onLoopEnd();
    });
    CTanzakuApp app(platform::Utf8ToUtf16(commandLine));
    AfxWinMain(app);
    started = app.Started();
    return result;
  }

  std::string Book(const std::string& name, const std::string& bytes) {
    WriteBytes(dir.File(name), bytes);
    return dir.File(name).string();
  }

  TempDir dir;
  headless::HeadlessHost host;
  std::ostringstream out;
  std::ostringstream err;
  bool started = false;
  // Runs inside the message loop after the script, while the windows still exist.
  std::function<void()> onLoopEnd;
};

}  // namespace testsupport
