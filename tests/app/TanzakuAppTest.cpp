/*
 * Runs the whole application in-process with a short script and an optional command line, then
 * checks what the run showed and what it left in the settings store. The store outlives a run, so
 * within a test one run sets up what the next one reads, and the order of the runs matters. What
 * exists only while the app is up, such as the frame, the view and the document, is reached from
 * the onLoopEnd hook, which mostly copies it into locals that are checked after Run returns. The
 * last test stands apart: it looks keys up in the accelerator table without starting the app.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "document/DocSettingsStore.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"
#include "layout/Notation.h"
#include "platform/CommandBar.h"
#include "platform/FontEngine.h"
#include "platform/FrameworkText.h"
#include "platform/RegValue.h"
#include "resources/CommandTable.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoSmoothView.h"
#include "views/MakimonoView.h"

namespace {

// Adds access to the stored settings, which works between runs, and to the live window, which
// works only while a run is in progress.
class TanzakuAppTest : public testsupport::AppFixture {
 protected:
  // An ASSERT here leaves just this helper: the failure is recorded, but the calling test goes on.
  void SetSetting(std::u16string_view name, std::u16string_view value) {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    settings::WriteString(*key, name, value);
  }
  // Gives nullopt for a value that is not in the store, which the tests use to tell "not stored"
  // from any stored text.
  std::optional<std::u16string> Setting(std::u16string_view name) {
    return settings::ReadString({name, settings::Kind::String, 0});
  }
  // Null when the main window is missing or of another class. View() uses the result unchecked, so
  // both belong inside onLoopEnd.
  static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd); }
  static CMakimonoViewBase* View() { return Frame()->GetPageView(); }
};

// 0 direct, 1 anti-aliased, 2 smooth.
int ViewKind(CMakimonoViewBase* view) {
  // The smooth view is asked for first, so a view that passes more than one cast gets the highest
  // kind. A null view fails every cast and gives -1.
  if (dynamic_cast<CMakimonoSmoothView*>(view)) return 2;
  if (dynamic_cast<CMakimonoView*>(view)) return 1;
  return dynamic_cast<CMakimonoLegacyView*>(view) ? 0 : -1;
}

TEST_F(TanzakuAppTest, AntiAliasChoosesTheViewForTheRun) {
  // A fresh store is given the smooth view; one that lacks the value has the direct view.
  int kind = -1;
  // The hook stays set for every later Run in this test and writes the same local, so kind tells
  // of the latest run that reached it.
  onLoopEnd = [&] { kind = ViewKind(View()); };
  Run("");
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(Setting(settings::kAntiAlias.name), u"2");
  // Takes out this one value and leaves the rest of the store, so that the next start meets a used
  // store without it, not a fresh one.
  platform::RegKey::CreateOrOpen(settings::kAppKey)->DeleteValue(settings::kAntiAlias.name);
  Run("");
  EXPECT_EQ(kind, 0);
  EXPECT_FALSE(Setting(settings::kAntiAlias.name)) << "a used store is never given it";

  // The first character decides: "10" and "1x" count as 1 and "2x" as 2, while " 1" and "x1" begin
  // with something else and fall back to the direct view, as do the empty text and "3".
  const std::pair<std::u16string, int> cases[] = {{u"1", 1},  {u"10", 1}, {u"1x", 1}, {u"2", 2},
                                                  {u"2x", 2}, {u"0", 0},  {u"", 0},   {u"3", 0},
                                                  {u" 1", 0}, {u"x1", 0}, {u"x2", 0}};
  for (const auto& [value, expected] : cases) {
    SetSetting(settings::kAntiAlias.name, value);
    // Without the reset, a run that never reached the hook would pass on the kind left by the case
    // before.
    kind = -1;
    Run("");
    EXPECT_EQ(kind, expected) << platform::Utf16ToUtf8(value);
  }
}

// A first start lays the page out as a book: a margin of one and a half characters, the Mincho
// body with ruby at half its size, and the smooth view; the sample's ruby is set.
TEST_F(TanzakuAppTest, AFreshStoreShowsTheSampleAsABook) {
  std::string page;
  DocSettings shown;
  int margin = -1, kind = -1;
  std::string bodyFamily, headingFamily;
  onLoopEnd = [&] {
    kind = ViewKind(View());
    // Type 3's bold text and headings are drawn in the body's face.
    bodyFamily = View()->BodyFonts()[0].Instance()->FamilyName();
    headingFamily = View()->HeadingFonts()[0].Instance()->FamilyName();
    shown = View()->DipSettings();
    margin = View()->GetDisplaySettings().nPageMargin;
  };
  Run("text\n", TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt");
  EXPECT_EQ(kind, 2);
  // One and a half characters at the font size of 18 below: 18 * 3 / 2 = 27.
  EXPECT_EQ(margin, 27);
  EXPECT_EQ(shown.m_nFontSize, 18);
  EXPECT_EQ(shown.m_nRubySize, 9);
  // Ruby is set in the space between lines, so the spacing must hold its 9 and the gap, or it
  // would run into the neighbouring line.
  EXPECT_GE(shown.m_nLineSpacing, shown.m_nRubySize + shown.m_nRubyGap);
  EXPECT_EQ(shown.m_strFontFace, u"IPAMincho");
  EXPECT_EQ(shown.m_nDocType, 3);
  EXPECT_EQ(bodyFamily, "IPAMincho");
  EXPECT_EQ(headingFamily, bodyFamily);
  // 《 opens a reading in the raw text. Finding it in the printed lines would mean that the
  // notation was shown and not read.
  EXPECT_EQ(out.str().find("《"), std::string::npos) << "ruby shown raw:\n" << out.str();
}

TEST_F(TanzakuAppTest, ClosingAndEscapeStoreTheDocumentShiftEscapeDoesNot) {
  const std::string book = Book("book.txt", std::string(3000, 'a') + "\n");
  const std::u16string path = platform::Utf8ToUtf16(book);
  const struct {
    const char* ending;
    bool stored;
  } cases[] = {{"quit\n", true},
               {"key Escape\nbar\n", true},
               {"key Escape shift\nbar\n", false},
               {"", true}};
  // The last case has no ending at all: a script that simply runs out must store the document as a
  // quit does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    // The record and "ResumeFile" left by the case before are removed, otherwise the Shift+Escape
    // case would find the values of the earlier ones and seem to have stored them.
    key->DeleteValue(path);
    key->DeleteValue(settings::kResumeFile.name);
    onLoopEnd = nullptr;
    EXPECT_EQ(Run(std::string("command 32774\n") + c.ending, book), 0);
    EXPECT_EQ(out.str(), "");  // a quit ends the script: "bar" never runs
    EXPECT_EQ(ReadDocSettings(path).has_value(), c.stored);
    EXPECT_EQ(Setting(settings::kResumeFile.name).has_value(), c.stored);
  }
}

// Closing stores the book's record, "DefaultVal", "ResumeFile" and the recent files in one
// transaction: a write failing among them keeps every one of them as the last run left it.
TEST_F(TanzakuAppTest, AFailedWriteWhileClosingKeepsAllTheOldValues) {
  const std::string first = Book("first.txt", "one\n");
  const std::string second = Book("second.txt", std::string(3000, 'b') + "\n");
  const std::u16string secondPath = platform::Utf8ToUtf16(second);
  const auto recentFirst = [] {
    const auto recent =
        platform::RegKey::OpenForRead(std::u16string(settings::kAppKey) + u"\\Recent File List");
    return recent ? settings::ReadString(*recent, u"File1") : std::nullopt;
  };
  // The record, "DefaultVal", "ResumeFile", then the recent files: a failure at any of them.
  for (int failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    // Each pass first closes with the first book, so that the old values are known before a write
    // is made to fail.
    Run("", first);
    ASSERT_EQ(Setting(settings::kResumeFile.name), platform::Utf8ToUtf16(first));
    // The number picks which write fails, counted from 1; zero turns the failing off again, which
    // the next pass needs for its own first run.
    platform::Registry::FailWriteForTesting(failing);
    Run("open " + second + "\nkey PageDown\n");
    platform::Registry::FailWriteForTesting(0);
    EXPECT_FALSE(ReadDocSettings(secondPath));
    EXPECT_EQ(Setting(settings::kResumeFile.name), platform::Utf8ToUtf16(first));
    EXPECT_EQ(recentFirst(), platform::Utf8ToUtf16(first));
  }
  // The same script with no failing write stores everything. This shows that the checks in the
  // loop held because of the failure, not because the script had nothing to write.
  Run("open " + second + "\nkey PageDown\n");
  EXPECT_TRUE(ReadDocSettings(secondPath));
  EXPECT_EQ(Setting(settings::kResumeFile.name), secondPath);
  EXPECT_EQ(recentFirst(), secondPath);
}

TEST_F(TanzakuAppTest, EachStartRecordsItsWindowClassAndRecentFiles) {
  const std::string first = Book("first.txt", "one\n");
  const std::string second = Book("second.txt", "two\n");
  Run("", first);
  Run("open " + second + "\n");
  const auto wndClass = [] {
    const auto key =
        platform::RegKey::OpenForRead(std::u16string(settings::kAppKey) + u"\\Tanzaku");
    return key ? settings::ReadString(*key, u"WndClass") : std::nullopt;
  }();
  ASSERT_TRUE(wndClass);
  EXPECT_NE(wndClass->find(u"Tanzaku_Yugure-"), std::u16string::npos);
  const auto recent =
      platform::RegKey::OpenForRead(std::u16string(settings::kAppKey) + u"\\Recent File List");
  ASSERT_TRUE(recent);
  // The newest file stands first: the second run's book is File1 and moves the first run's book to
  // File2.
  EXPECT_EQ(settings::ReadString(*recent, u"File1"), platform::Utf8ToUtf16(second));
  EXPECT_EQ(settings::ReadString(*recent, u"File2"), platform::Utf8ToUtf16(first));
  EXPECT_FALSE(settings::ReadString(*recent, u"File3"));
}

// "ResumeFile" and the recent files are read whole, however long the path.
TEST_F(TanzakuAppTest, LongPathsResumeAndStayInTheRecentFiles) {
  // With this set to "1", a start without a command line opens the book named by "ResumeFile".
  SetSetting(settings::kBootResume.name, u"1");
  for (std::size_t length : {300u, 3000u}) {
    SCOPED_TRACE(length);
    std::filesystem::path folder = dir.File("long" + std::to_string(length));
    // Builds the folder from parts of at most 200 characters, since file systems commonly limit
    // one name to 255 bytes. For a length of 300 and a folder of 50, the first part gives 50 + 1 +
    // 200 = 251, the second 251 + 1 + 19 = 271, and the loop stops as 271 + 40 is not below 300.
    while (folder.string().size() + 40 < length)
      folder /= std::string(std::min<std::size_t>(200, length - folder.string().size() - 30), 'd');
    std::filesystem::create_directories(folder);
    // The 5 is the "/" and ".txt". From a folder of 271 this gives 24 letters, and 271 + 1 + 24 +
    // 4 = 300. The loop above leaves room for 24 to 35 letters.
    const std::string name = std::string(length - folder.string().size() - 5, 'b') + ".txt";
    const std::string book = (folder / name).string();
    ASSERT_EQ(book.size(), length);
    testsupport::WriteBytes(book, std::string(3000, 'a') + "\n");
    Run("command 32775\ndialog ok 1005=5\n", book);
    std::u16string resumed;
    int top = -1;
    onLoopEnd = [&] {
      resumed = View()->GetDocument()->m_strFilePath;
      top = View()->TopLine();
    };
    Run("");
    // The hook holds references to locals of this pass, so it must be gone before the next pass
    // calls Run.
    onLoopEnd = nullptr;
    EXPECT_EQ(resumed, platform::Utf8ToUtf16(book));
    EXPECT_EQ(top, 4);
    const auto recent =
        platform::RegKey::OpenForRead(std::u16string(settings::kAppKey) + u"\\Recent File List");
    ASSERT_TRUE(recent);
    EXPECT_EQ(platform::QueryWholeString(*recent, u"File1"), platform::Utf8ToUtf16(book));
  }
}

TEST_F(TanzakuAppTest, ASecondCopyAsksOnlyTheRunningCopysOwnSocket) {
  // A "WndClass" that names another socket is not followed.
  const auto foreign = dir.File("foreign.sock").string();
  // A datagram socket keeps what is sent to it until it is read, so a message sent during the run
  // would still be found after it.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", foreign.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Starts as true so that the test fails if the hook never runs.
  bool secondStarted = true;
  onLoopEnd = [&] {
    // Replaces the stored name while the first copy is running, so the second copy finds the
    // foreign socket's path there when it starts.
    AfxGetApp()->WriteProfileString(u"Tanzaku", u"WndClass", platform::Utf8ToUtf16(foreign));
    CTanzakuApp second(u"");
    secondStarted = second.StartApplication();
    EXPECT_TRUE(second.IsSecondCopy());
    second.EndApplication();
  };
  Run("");
  EXPECT_FALSE(secondStarted);
  char buffer[16];
  // MSG_DONTWAIT makes recv return -1 at once when nothing is queued, where a plain recv would
  // block the test.
  EXPECT_LT(::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT), 0);  // nothing was sent there
  ::close(fd);
}

TEST_F(TanzakuAppTest, AHandedOverFileOpensOnlyWhenNoDialogIsOpen) {
  const std::string first = Book("first.txt", "a\nb\n");
  const std::string second = Book("second.txt", "c\nd\n");
  std::u16string underDialog, afterwards;
  onLoopEnd = [&] {
    auto* app = dynamic_cast<CTanzakuApp*>(AfxGetApp());
    const std::string socket = app->m_hInstanceMutex.SocketPath();
    const auto path = [] {
      return dynamic_cast<CMakimonoDoc*>(View()->GetDocument())->m_strFilePath;
    };
    // A modal dialog disables the frame: the window is only shown, its book stays.
    Frame()->EnableWindow(FALSE);
    // The request goes to the running app's own socket and is then handled by a direct call, so
    // its effect can be read on the next line.
    ASSERT_TRUE(platform::RequestActivation(socket, second));
    app->OnActivationRequest();
    underDialog = path();
    Frame()->EnableWindow(TRUE);
    ASSERT_TRUE(platform::RequestActivation(socket, second));
    app->OnActivationRequest();
    afterwards = path();
  };
  Run("", first);
  EXPECT_EQ(underDialog, platform::Utf8ToUtf16(first));
  EXPECT_EQ(afterwards, platform::Utf8ToUtf16(second));
}

TEST_F(TanzakuAppTest, ACommandLineThatIsNoFileEndsTheProgram) {
  // A folder, a name in quotes and a missing file. The quoted file does exist, but the quotes are
  // taken as part of its name, so it is not found.
  for (const std::string& commandLine :
       {dir.Path().string(), "\"" + Book("quoted.txt", "x\n") + "\"",
        dir.File("missing.txt").string()}) {
    bool looped = false;
    onLoopEnd = [&] { looped = true; };
    Run("", commandLine);
    EXPECT_FALSE(started) << commandLine;
    EXPECT_FALSE(looped);
    const auto messages = host.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, u"Failed to open document.");
  }
}

TEST_F(TanzakuAppTest, ABadCommandLineKeepsTheLastRunsPlace) {
  const std::string book = Book("book.txt", std::string(3000, 'a') + "\n");
  // Run once with the direct view and once with the anti-aliased one, as both must bring back the
  // place.
  for (const char16_t* antiAlias : {u"0", u"1"}) {
    SetSetting(settings::kAntiAlias.name, antiAlias);
    SetSetting(settings::kBootResume.name, u"1");
    Run("command 32775\ndialog ok 1005=8\n", book);  // shown as 8: line 7, closed: stored
    const auto before = ReadDocSettings(platform::Utf8ToUtf16(book));
    ASSERT_TRUE(before);
    Run("", dir.File("mistyped.txt").string());
    EXPECT_FALSE(started);
    EXPECT_EQ(Setting(settings::kResumeFile.name), platform::Utf8ToUtf16(book));
    // The failed start has no document path, and must not leave a record under the empty name.
    EXPECT_FALSE(ReadDocSettings(u""));
    int top = -1;
    onLoopEnd = [&] { top = View()->TopLine(); };
    Run("");
    EXPECT_EQ(top, 7) << "AntiAlias " << platform::Utf16ToUtf8(antiAlias);
    onLoopEnd = nullptr;
  }
}

TEST_F(TanzakuAppTest, FileOpenRemembersTheFolderForTheRun) {
  const std::string book = Book("book.txt", "x\n");
  std::vector<std::u16string> folders;
  onLoopEnd = [&] {
    // The answer is given before the command, because the dialog is asked for inside OnCommand. An
    // answer of nullopt cancels it, so looking at the folder does not open another book.
    host.AnswerFileDialog(std::nullopt);
    AfxGetApp()->m_pMainWnd->OnCommand(resources::ID_FILE_OPEN);
    folders.push_back(host.LastFileDialog()->initialFolder);
  };
  Run("open\n");  // cancelled: nothing changes
  EXPECT_EQ(folders.back(), u"");
  Run("open " + book + "\n");
  EXPECT_EQ(folders.back(), platform::Utf8ToUtf16(dir.Path().string()));
  Run("open nofolder.txt\n");  // no "/" at all: the folder is forgotten, the load fails
  EXPECT_EQ(folders.back(), u"");
  const platform::FileOpenRequest& request = *host.LastFileDialog();
  EXPECT_EQ(request.title, u"Open");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0],
            (std::pair<std::u16string, std::u16string>{u"テキストファイル", u"*.txt;*.zip"}));
  EXPECT_EQ(request.filters[1],
            (std::pair<std::u16string, std::u16string>{u"All Files (*.*)", u"*.*"}));

  // A Japanese session's dialog is titled in Japanese.
  platform::SetJapaneseFrameworkText(true);
  Run("open\n");
  // The language is not part of a run, so it is set back here, before the checks, or later tests
  // would get Japanese titles.
  platform::SetJapaneseFrameworkText(false);
  EXPECT_EQ(host.LastFileDialog()->title, u"ファイルを開く");
  EXPECT_EQ(host.LastFileDialog()->filters[1].first, u"すべてのファイル (*.*)");
}

TEST_F(TanzakuAppTest, NarrowScreensHaveNoToolbarButtons) {
  // Only a width of exactly 240 drops the buttons: 239 is narrower and still has all seven.
  for (int width : {240, 239, 480}) {
    std::size_t buttons = 0;
    bool closeBox = false;
    onLoopEnd = [&] {
      buttons = Frame()->CommandBar().Buttons().size();
      closeBox = Frame()->CommandBar().HasCloseBox();
      EXPECT_EQ(Frame()->CommandBar().Menus().size(), resources::MainMenu().size());
    };
    // Set before Run, since the frame builds its command bar during the start.
    host.SetScreenWidth(width);
    Run("");
    EXPECT_EQ(buttons, width == 240 ? 0u : 7u) << width;
    EXPECT_TRUE(closeBox);
  }
}

TEST_F(TanzakuAppTest, NewDocumentKeepsThePageAndTheDocument) {
  const std::string first = Book("first.txt", "one\n");
  const std::string second = Book("second.txt", "two\n");
  std::u16string shownPath;
  // Runs after the whole script, so it sees the book opened last, while the output checked below
  // comes from the bar printed before that.
  onLoopEnd = [&] { shownPath = View()->GetDocument()->m_strFilePath; };
  Run("command new\nbar\ncommand 57603\ncommand 57634\nopen " + second + "\n", first);
  EXPECT_EQ(out.str(), "position: 1 / 3\ntitle: first （1 / 1 頁）\n");
  EXPECT_EQ(shownPath, platform::Utf8ToUtf16(second));
  EXPECT_TRUE(ReadDocSettings(platform::Utf8ToUtf16(first)));  // stored when it was left
  EXPECT_EQ(testsupport::ReadBytes(first), "one\n");           // never written
}

// The annotated notation an Aozora book is found in is that book's alone: the next plain book
// opens in the notation the user last chose, and only a choice in the sheet changes that.
TEST_F(TanzakuAppTest, AFoundNotationStaysWithItsBookAndAChosenOneBecomesTheDefault) {
  // The closing lines that begin with 底本： and 入力： are what sets this book apart from the plain one
  // below.
  const std::string aozora = Book("aozora.txt", "本文です。\n\n底本：本\n入力：人\n");
  const std::string plain = Book("plain.txt", "ただの本です。\n");
  DocSettings defaults = FirstRunDocSettings();
  defaults.m_nDocType = 2;
  StoreDocSettings(std::u16string(settings::kDefaultValName), defaults, u"");
  const auto storedType = [](const std::string& name) {
    const auto stored = ReadDocSettings(platform::Utf8ToUtf16(name));
    // -1 stands for no record, which equals none of the expected types.
    return stored ? stored->m_nDocType : -1;
  };
  // Copies each UTF-16 unit into one char, which is right only for an ASCII name such as
  // "DefaultVal". storedType turns it back into UTF-16.
  const std::string defaultVal(settings::kDefaultValName.begin(), settings::kDefaultValName.end());

  // Opened twice: the second time the notation comes from the book's record.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Run("key PageDown\nquit\n", aozora), 0) << err.str();
    EXPECT_EQ(storedType(aozora), notation::kAozoraAnnotated);
    EXPECT_EQ(storedType(defaultVal), 2) << "run " << run;
  }
  // The plain book has no record yet, so its type comes from the default, which the two runs
  // before must have left at 2.
  ASSERT_EQ(Run("quit\n", plain), 0) << err.str();
  EXPECT_EQ(storedType(plain), 2);

  // Chosen in the sheet, on a book that was not found to be one, it is the user's default.
  const std::string sheet =
      "command docsettings\ndialog ok page=0 1010=" + std::to_string(notation::kAozoraAnnotated) +
      "\nquit\n";
  ASSERT_EQ(Run(sheet, plain), 0) << err.str();
  EXPECT_EQ(storedType(defaultVal), notation::kAozoraAnnotated);
}

TEST(AcceleratorTest, TheTableTranslatesExactModifiers) {
  const auto table = resources::MainAccelerators();
  const struct {
    UINT key;
    bool ctrl, shift, alt;
    UINT command;
  } cases[] = {
      {'O', true, false, false, resources::ID_FILE_OPEN},
      {'O', false, false, false, 0},
      {'O', true, true, false, 0},
      {VK_HOME, true, false, false, resources::ID_JUMP_FIRST},
      {VK_INSERT, false, true, false, resources::ID_EDIT_PASTE},
      {VK_BACK, false, false, true, resources::ID_EDIT_UNDO},
      {VK_F6, false, false, false, resources::ID_NEXT_PANE},
      {'S', true, false, false, resources::ID_FILE_SAVE},
  };
  // Zero means no command. Ctrl+O opens a file, but O alone and Ctrl+Shift+O give 0: a modifier
  // too many fails the match just as a missing one does.
  for (const auto& c : cases)
    EXPECT_EQ(platform::TranslateAccelerator(table, c.key, c.ctrl, c.shift, c.alt), c.command)
        << c.key;
}

}  // namespace
