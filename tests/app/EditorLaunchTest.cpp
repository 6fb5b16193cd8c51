/*
 * Checks how an editor template is turned into a program and its arguments, and what happens when
 * that program is started for a document. Two table-style tests call BuildEditorCommandLine alone;
 * most others go through LaunchEditor with a temporary registry and a host that records message
 * boxes. Where a start should succeed, the child is a recorder program, often reached by a symlink
 * with an editor's name, which writes its argv to the file named by TANZAKU_ARGV_FILE. The child
 * gets that name from the environment, so SetUp sets it before a launch. LaunchEditor takes a
 * zero-based line and hands the editor one more; BuildEditorCommandLine prints the number it is
 * given.
 */
#include "app/EditorLaunch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "document/DefaultEditor.h"
#include "document/SettingsStore.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

namespace fs = std::filesystem;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr std::u16string_view kNoSettingsText =
    u"「Tanzaku設定」でエディタへのパスを設定してください";
constexpr std::u16string_view kNotStartedText =
    u"エディタを起動できませんでした。「Tanzaku設定」でエディタへのパスを設定してください。";
constexpr std::u16string_view kNotStartedCaption = u"エディタ起動エラー";

struct Shown {
  std::u16string caption;
  std::u16string text;
  unsigned type;
  // Lets whole vectors of messages be compared, so a wrong caption, a wrong icon flag or one
  // message too many fails a test.
  bool operator==(const Shown&) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Shown;
// without it a failure would print the UTF-16 text less readably.
void PrintTo(const Shown& m, std::ostream* os) {
  *os << Utf16ToUtf8(m.caption) << " | " << Utf16ToUtf8(m.text) << " | " << m.type;
}

class RecordingHost final : public platform::Host {
 public:
  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    // The views are copied into strings because the caller's text need not outlive the call.
    shown.push_back({std::u16string(caption), std::u16string(text), type});
    return platform::IDOK;
  }
  std::vector<Shown> shown;
};

// The icon flag is part of the comparison; the message for a missing settings key has MB_OK alone.
const Shown kNotStarted{std::u16string(kNotStartedCaption), std::u16string(kNotStartedText),
                        platform::MB_OK | platform::MB_ICONINFORMATION};

// --- The argument vector ---------------------------------------------------------------------

struct SplitCase {
  const char* name;
  std::u16string strTemplate;
  // Empty stands for no document.
  std::u16string strFilePath;
  // Wider than int, so that 2147483648, one more than a 32-bit int holds, can be passed.
  long long nLine;
  std::u16string strProgram;
  std::vector<std::u16string> arguments;
};

TEST(EditorCommandLine, TemplatesSplitAndFilledIn) {
  const std::u16string p = u"/home/a/b c.txt";
  // Blanks outside quotes separate arguments, and the quotes themselves are dropped. With no
  // document, an unquoted %f gives no argument while a quoted one gives an empty argument: `ed %f
  // /j%l` yields {/j1}, `ed "%f" /j%l` yields {"", /j1}. Only the first %f and the first %l are
  // replaced, and what replaces them is taken literally, so blanks, quotes or a %l within a path
  // neither split it nor get filled in.
  const SplitCase cases[] = {
      {"the default template",
       u"\"\\Storage Card\\PWZ\\WZEDITOR.EXE\" %f /j%l",
       u"\\My Documents\\a.txt",
       42,
       u"\\Storage Card\\PWZ\\WZEDITOR.EXE",
       {u"\\My Documents\\a.txt", u"/j42"}},
      {"without %f", u"ed -R +%l", p, 42, u"ed", {u"-R", u"+42"}},
      {"without %l", u"ed %f", p, 42, u"ed", {p}},
      {"without placeholders or arguments", u"ed", p, 42, u"ed", {}},
      {"no document: %f passes nothing", u"ed %f /j%l", u"", 1, u"ed", {u"/j1"}},
      {"no document, %f in quotes", u"ed \"%f\" /j%l", u"", 1, u"ed", {u"", u"/j1"}},
      {"only the first of each", u"ed %f %l %f %l", p, 42, u"ed", {p, u"42", u"%f", u"%l"}},
      {"%l before %f", u"ed +%l %f", p, 7, u"ed", {u"+7", p}},
      {"unquoted program ends at the first blank",
       u"/usr/bin/ed  -x   y ",
       p,
       1,
       u"/usr/bin/ed",
       {u"-x", u"y"}},
      {"tabs are blanks", u"ed\t-x\t\ty", p, 1, u"ed", {u"-x", u"y"}},
      {"quoted program with blanks",
       u"\"/opt/my editor/ed\" +%l %f",
       p,
       42,
       u"/opt/my editor/ed",
       {u"+42", p}},
      {"the closing quote ends the program", u"\"ed\"x y", p, 1, u"ed", {u"x", u"y"}},
      {"unclosed quote: the rest is the program",
       u"\"/opt/my editor/ed -x /j%l",
       p,
       42,
       u"/opt/my editor/ed -x /j42",
       {}},
      {"quoted arguments keep their blanks",
       u"ed \"-title=a  b\" x \"\" y",
       p,
       1,
       u"ed",
       {u"-title=a  b", u"x", u"", u"y"}},
      {"quotes inside an argument",
       u"ed --file=\"%f\" -l%l",
       p,
       42,
       u"ed",
       {u"--file=" + p, u"-l42"}},
      {"unclosed quote in an argument", u"ed -x \"a  b", p, 1, u"ed", {u"-x", u"a  b"}},
      {"backslash is an ordinary character", u"ed a\\\"b c\"", p, 1, u"ed", {u"a\\b c"}},
      {"substituted text is never scanned",
       u"ed %f +%l",
       u"/t/\"a b\" %l %f\\x.txt",
       42,
       u"ed",
       {u"/t/\"a b\" %l %f\\x.txt", u"+42"}},
      {"a placeholder is template text, not what quotes leave",
       u"ed %\"f\" %\"l\"",
       p,
       42,
       u"ed",
       {u"%f", u"%l"}},
      {"line numbers of any length, text after them kept",
       u"ed +%lx",
       p,
       2147483648LL,
       u"ed",
       {u"+2147483648x"}},
      {"%f as the program stays one word", u"%f -x", p, 1, p, {u"-x"}},
      {"empty template", u"", p, 1, u"", {}},
      {"a leading blank leaves no program", u" ed %f", p, 1, u"", {u"ed", p}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditorCommandLine line = BuildEditorCommandLine(c.strTemplate, c.strFilePath, c.nLine);
    EXPECT_EQ(line.strProgram, c.strProgram);
    EXPECT_EQ(line.arguments, c.arguments);
  }
}

TEST(EditorCommandLine, LongTemplatesAndPathsAreTakenWhole) {
  std::u16string strTemplate = u"ed";
  for (int i = 0; i < 500; ++i) strTemplate += u" -" + Utf8ToUtf16(std::to_string(i));
  strTemplate += u" %f +%l";
  // 5003 characters with a blank near the end; it must still arrive as a single argument.
  const std::u16string path = u"/" + std::u16string(5000, u'a') + u" b";
  const EditorCommandLine line = BuildEditorCommandLine(strTemplate, path, 123456789);
  // 500 options numbered 0 to 499, then the path at index 500 and the line at 501. This is an
  // ASSERT because the indexing below would run past a shorter vector.
  ASSERT_EQ(line.arguments.size(), 502u);
  EXPECT_EQ(line.arguments[0], u"-0");
  EXPECT_EQ(line.arguments[499], u"-499");
  EXPECT_EQ(line.arguments[500], path);
  EXPECT_EQ(line.arguments[501], u"+123456789");
}

// --- Launching -------------------------------------------------------------------------------

class EditorLaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(&host);
    platform::SetAppName(u"Tanzaku");
    // The store lives in the test's own folder and starts without the application key. A test that
    // needs the key calls CreateAppKey or StoreTemplate first.
    ASSERT_TRUE(platform::Registry::Open(dir.File("registry.sqlite3").string()));
    ASSERT_EQ(setenv("TANZAKU_ARGV_FILE", RecordFile().c_str(), 1), 0);
  }
  // Runs before the members are destroyed, so the registry is closed while dir still exists and
  // the platform drops its pointer to host before host goes away.
  void TearDown() override {
    unsetenv("TANZAKU_ARGV_FILE");
    platform::Registry::Close();
    platform::SetHost(nullptr);
  }

  std::string RecordFile() const { return dir.File("argv").string(); }
  static std::u16string Recorder() { return Utf8ToUtf16(TANZAKU_ARGV_RECORDER); }
  // Adds no escaping, since templates have none; s must not contain a quote itself.
  static std::u16string Quoted(const std::u16string& s) { return u"\"" + s + u"\""; }

  // Creates the key but no editor command in it, which is the state in which the frame's template
  // or a default is used.
  void CreateAppKey() { ASSERT_TRUE(platform::RegKey::CreateOrOpen(settings::kAppKey)); }
  // Creates the key when needed. An empty template is stored as a value and is not the same as
  // having none.
  void StoreTemplate(std::u16string_view strTemplate) {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(settings::WriteString(*key, settings::kEditorCommand.name, strTemplate));
  }

  // The recorder's argv, once it has written it; nullopt when it never does.
  std::optional<std::vector<std::string>> RecordedArgv() const {
    // The editor runs on its own after the launch, so its file is polled for: up to 2000 waits of
    // 10 ms, about 20 seconds. Reading starts as soon as the file exists, which relies on the
    // recorder making it appear complete.
    for (int i = 0; i < 2000 && !fs::exists(RecordFile()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(RecordFile())) return std::nullopt;
    const std::string bytes = testsupport::ReadBytes(RecordFile());
    std::vector<std::string> argv;
    // Each argument ends in a NUL, the last one included. For the bytes "ed\0\0-x\0" the pieces
    // start at 0, 3 and 4 and give "ed", "" and "-x", so empty arguments are kept.
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t end = bytes.find('\0', start);
      argv.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    return argv;
  }

  testsupport::TempDir dir;
  RecordingHost host;
};

TEST_F(EditorLaunchTest, TheDocumentPathReachesTheEditorAsOneArgument) {
  // An editor in a folder with a blank, a path with quotes, blanks, placeholders and Shift_JIS
  // bytes that are not UTF-8.
  fs::create_directory(dir.File("my editor"));
  fs::create_symlink(TANZAKU_ARGV_RECORDER, dir.File("my editor") / "rec");
  const std::u16string program = Utf8ToUtf16((dir.File("my editor") / "rec").string());
  const std::u16string stored = Quoted(program) + u" %f +%l -n";
  StoreTemplate(stored);
  const std::string pathBytes = dir.Path().string() + "/\"a b\" %l %f \x82\xA0.txt";
  const std::u16string path = Utf8ToUtf16(pathBytes);
  // Bytes that are not UTF-8 are carried through UTF-16 as lone surrogates, 0x82 becoming 0xDC82.
  // This makes sure the path really holds one before the test checks that the original bytes come
  // back.
  ASSERT_NE(path.find(u'\xDC82'), std::u16string::npos);

  EXPECT_EQ(LaunchEditor(u"old %f", path, 41), stored);
  EXPECT_TRUE(host.shown.empty());
  const auto argv = RecordedArgv();
  ASSERT_TRUE(argv);
  EXPECT_EQ(*argv, (std::vector<std::string>{Utf16ToUtf8(program), pathBytes, "+42", "-n"}));
}

TEST_F(EditorLaunchTest, WithoutDocumentOrStoredTemplateTheFramesTemplateRuns) {
  // The frame's template, a bare name found in PATH; no document: line 1 and no path.
  CreateAppKey();
  fs::create_symlink(TANZAKU_ARGV_RECORDER, dir.File("tanzaku-editor"));
  const char* oldPath = std::getenv("PATH");
  // Copied at once, because the setenv below may invalidate the pointer from getenv.
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", dir.Path().c_str(), 1);
  const std::u16string frames = u"tanzaku-editor %f /j%l";
  const std::u16string kept = LaunchEditor(frames, u"", 0);
  // Restored before the checks, as a failing ASSERT leaves the test early and would otherwise leak
  // the changed PATH into later tests.
  setenv("PATH", savedPath.c_str(), 1);

  EXPECT_EQ(kept, frames);
  EXPECT_TRUE(host.shown.empty());
  const auto argv = RecordedArgv();
  ASSERT_TRUE(argv);
  EXPECT_EQ(*argv, (std::vector<std::string>{"tanzaku-editor", "/j1"}));
}

// Children of this process that have exited but were never waited for.
int ZombieChildren() {
  int count = 0;
  const std::string self = std::to_string(getpid());
  std::error_code ec;
  // With the error code overload a /proc that can't be opened gives an empty range, and so a count
  // of 0, instead of an exception.
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only the all-digit entries are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // A stat line reads "pid (name) state parent ...", and the name may itself contain blanks and
    // parentheses. Searching from the end finds the bracket that closes it: in "12 (a) b) Z 7" the
    // fields after it are Z and 7. A process that vanished during the scan gives no text and is
    // skipped.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state, parent;
    fields >> state >> parent;
    if (state == "Z" && parent == self) ++count;
  }
  return count;
}

TEST_F(EditorLaunchTest, TheEditorGetsNoHandlesAndLeavesNoZombie) {
  const int inheritable = open("/dev/null", O_RDONLY);  // without O_CLOEXEC
  // Descriptors 0 to 2 are the standard streams; the probe must be a different one to show whether
  // extra handles are passed on.
  ASSERT_GE(inheritable, 3);
  StoreTemplate(Quoted(Recorder()) + u" %f");
  LaunchEditor(u"", u"/a.txt", 0);
  // Closed only after the launch, so that it was open, and inheritable, when the child was
  // started.
  close(inheritable);
  ASSERT_TRUE(RecordedArgv());
  // The recorder's list of extra open descriptors, read once its argv file has been seen; empty
  // means it received none.
  EXPECT_EQ(testsupport::ReadBytes(RecordFile() + ".fds"), "");

  int zombies = ZombieChildren();
  // The child may need a moment to exit and be collected, so a nonzero count is retried for up to
  // about 20 seconds.
  for (int i = 0; i < 2000 && zombies != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(EditorLaunchTest, AProgramThatCannotRunGivesTheFailureMessage) {
  testsupport::WriteBytes(dir.File("plain"), "#!/bin/sh\nexit 0\n");
  // Executable but no binary and no interpreter line: a shell would run it, the launch must not.
  const std::string marker = dir.File("ran").string();
  testsupport::WriteBytes(dir.File("script"), "touch '" + marker + "'\n");
  fs::permissions(dir.File("script"), fs::perms::owner_all);
  fs::create_directory(dir.File("folder"));
  // Quoted so that a blank in the temporary folder's path can't split the program name.
  const auto at = [&](const char* name) { return Quoted(Utf8ToUtf16(dir.File(name).string())); };
  const struct {
    const char* name;
    std::u16string strTemplate;
  } cases[] = {
      {"missing path", at("missing") + u" %f"},
      {"name not in PATH", u"tanzaku-no-such-editor %f"},
      {"not executable", at("plain") + u" %f"},
      {"a folder", at("folder") + u" %f"},
      {"no interpreter line", at("script") + u" %f"},
      {"empty template", u""},
      {"blanks only", u"   "},
      {"empty quoted program", u"\"\" %f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreTemplate(c.strTemplate);
    // The template in use is returned even when its program fails to start, and exactly one
    // message is shown. The list is cleared afterwards so that each case is judged alone.
    EXPECT_EQ(LaunchEditor(u"", u"/a.txt", 0), c.strTemplate);
    EXPECT_EQ(host.shown, std::vector<Shown>{kNotStarted});
    host.shown.clear();
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(EditorLaunchTest, WithoutAStoredTemplateTheFirstKnownEditorOnPathStarts) {
  // Each folder stands for PATH; its programs are the recorder under the names given. The key
  // holds no "EditorCommand" and the settings command has not run.
  CreateAppKey();
  // Each folder holds the expected editor and the next one in order of preference, so each row
  // pins one step of that order; vi is not among the known editors, and xdg-open is the last
  // resort. For code the file and line form one argument, "/a b.txt:4".
  const struct {
    const char* name;
    std::vector<std::string> programs;
    std::vector<std::string> argv;  // what reaches the editor for "/a b.txt" at line 4
  } cases[] = {
      {"gnome-text-editor",
       {"gnome-text-editor", "gedit"},
       {"gnome-text-editor", "+4", "/a b.txt"}},
      {"gedit", {"gedit", "kate"}, {"gedit", "+4", "/a b.txt"}},
      {"kate", {"kate", "mousepad"}, {"kate", "--line", "4", "/a b.txt"}},
      {"mousepad", {"mousepad", "code"}, {"mousepad", "--line", "4", "/a b.txt"}},
      {"code", {"code", "emacsclient"}, {"code", "--goto", "/a b.txt:4"}},
      {"emacsclient", {"emacsclient", "xdg-open"}, {"emacsclient", "--no-wait", "+4", "/a b.txt"}},
      {"no known editor", {"xdg-open", "vi"}, {"xdg-open", "/a b.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path bin = dir.File(std::string("bin-") + c.name);
    fs::create_directory(bin);
    for (const auto& program : c.programs) fs::create_symlink(TANZAKU_ARGV_RECORDER, bin / program);
    // Removes the previous case's recording, otherwise RecordedArgv would return it at once
    // without waiting for this editor.
    fs::remove(RecordFile());
    {
      // An empty entry and a missing folder before it are passed over.
      const testsupport::ScopedEnv path("PATH",
                                        ":" + dir.File("missing").string() + ":" + bin.string());
      // The default text depends on PATH, so it has to be asked for while the scoped PATH is still
      // in place.
      EXPECT_EQ(LaunchEditor(u"", u"/a b.txt", 3), settings::DefaultText(settings::kEditorCommand));
    }
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(RecordedArgv(), c.argv);
  }
}

TEST_F(EditorLaunchTest, AKnownEditorThatCannotRunIsPassedOver) {
  // A file named gedit that is not executable, and a folder named kate: mousepad is the editor.
  testsupport::WriteBytes(dir.File("gedit"), "");
  fs::create_directory(dir.File("kate"));
  fs::create_symlink(TANZAKU_ARGV_RECORDER, dir.File("mousepad"));
  const testsupport::ScopedEnv path("PATH", dir.Path().string());
  EXPECT_EQ(DefaultEditorCommandFor(dir.Path().string()), u"mousepad --line %l %f");
}

TEST_F(EditorLaunchTest, AStoredTemplateWinsOverTheEditorsOnPath) {
  // This gedit would be the default if no template were stored.
  testsupport::MakeStubPrograms(dir.File("bin"), {"gedit"});
  const testsupport::ScopedEnv path("PATH", dir.File("bin").string());
  const std::u16string stored = Quoted(Recorder()) + u" -x %f";
  StoreTemplate(stored);
  EXPECT_EQ(LaunchEditor(u"", u"/a.txt", 0), stored);
  EXPECT_EQ(RecordedArgv(), (std::vector<std::string>{Utf16ToUtf8(Recorder()), "-x", "/a.txt"}));
  // An empty stored template is a template too: nothing starts.
  StoreTemplate(u"");
  EXPECT_EQ(LaunchEditor(u"", u"/a.txt", 0), u"");
  EXPECT_EQ(host.shown, std::vector<Shown>{kNotStarted});
}

TEST_F(EditorLaunchTest, WithNothingOnPathTheOpenerFailsAsAnyProgram) {
  CreateAppKey();
  // This folder is never created, so not even xdg-open can be found. Its template is still chosen
  // and returned, and the failure shows up only when starting it.
  const testsupport::ScopedEnv path("PATH", dir.File("empty").string());
  EXPECT_EQ(LaunchEditor(u"", u"/a.txt", 3), u"xdg-open %f");
  EXPECT_EQ(host.shown, std::vector<Shown>{kNotStarted});
}

TEST_F(EditorLaunchTest, WithoutTheSettingsKeyNothingStarts) {
  // The frame's template would run, but the key must open first; the same without a store.
  const std::u16string frames = Quoted(Recorder()) + u" %f";
  // The caption is the application name given in SetUp.
  const Shown noSettings{u"Tanzaku", std::u16string(kNoSettingsText), platform::MB_OK};
  EXPECT_EQ(LaunchEditor(frames, u"/a.txt", 0), frames);
  EXPECT_EQ(host.shown, std::vector<Shown>{noSettings});
  host.shown.clear();
  // Up to here the store was open but had no application key; from here there is no store at all,
  // and the outcome must be the same.
  platform::Registry::Close();
  EXPECT_EQ(LaunchEditor(frames, u"/a.txt", 0), frames);
  EXPECT_EQ(host.shown, std::vector<Shown>{noSettings});
  EXPECT_FALSE(fs::exists(RecordFile()));
}

TEST_F(EditorLaunchTest, AStoredTemplateLongerThanTheDialogAllowsRuns) {
  // The store keeps up to 255 characters; the dialog only takes 128.
  std::u16string stored = Quoted(Recorder()) + u" %f -";
  // Leaves room for the three characters of " %l", so the total is exactly 255. The quoted
  // recorder path and " %f -" together must stay within 252 characters, or this unsigned
  // subtraction would wrap. With %l at the very end, any shortening of the template would lose the
  // final "10".
  const std::size_t padding = 255 - stored.size() - 3;
  stored += std::u16string(padding, u'x') + u" %l";
  ASSERT_EQ(stored.size(), 255u);
  StoreTemplate(stored);
  EXPECT_EQ(LaunchEditor(u"", u"/a b.txt", 9), stored);
  EXPECT_TRUE(host.shown.empty());
  const auto argv = RecordedArgv();
  ASSERT_TRUE(argv);
  EXPECT_EQ(*argv, (std::vector<std::string>{TANZAKU_ARGV_RECORDER, "/a b.txt",
                                             "-" + std::string(padding, 'x'), "10"}));
}

}  // namespace
