/*
 * Feeds scripts to the program through the fixture's Run and compares the exit status, the printed
 * output and the error text with what is expected. Output and errors start afresh with each Run,
 * so a test that needs an earlier result copies it first. The later tests cover the script source
 * itself: which kinds of file it accepts, and how a FIFO behaves when its writer is late, already
 * gone or still open as a signal arrives.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <sstream>
#include <thread>

#include "AppFixture.h"
#include "host/headless/ScriptFile.h"

namespace {

using ScriptRunnerTest = testsupport::AppFixture;

TEST_F(ScriptRunnerTest, OpensSizesAndReportsWhatTheUserSees) {
  StoreNoPageMargin();
  const std::string book = Book("本.txt", "a\nb\nc\n");
  const std::string shot = dir.File("page.png").string();
  // The failed open does not stop the script: its message is held until the messages command
  // prints it, and the status stays 0. The bar after quit must print nothing, so only one position
  // appears below.
  EXPECT_EQ(Run("# a comment\n\nopen " + book + "\nsize 200 100\nbar\nopen " +
                dir.File("missing.txt").string() + "\nmessages\nshot " + shot + "\nquit\nbar\n"),
            0);
  EXPECT_EQ(out.str(),
            "position: 1 / 5\ntitle: 本 （1 / 5）\n"
            "Tanzaku\tFailed to open document.\n");
  const std::string png = testsupport::ReadBytes(shot);
  ASSERT_GT(png.size(), 24u);
  // A PNG signature carries these letters in bytes 1 to 3, after one byte that is not text.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(err.str(), "");
}

TEST_F(ScriptRunnerTest, WithoutADocumentTheTitleIsTheTemplates) {
  EXPECT_EQ(Run("bar\n"), 0);
  EXPECT_EQ(out.str(), "position: \ntitle: Tanzaku\n");
}

TEST_F(ScriptRunnerTest, KeysRunTheirAcceleratorBeforeTheViewSeesThem) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += i == 30 ? "needle\n" : "hay\n";
  const std::string book = Book("book.txt", text);
  testsupport::StoreBuiltInDefaultVal();  // one line of the book a display line
  // Ctrl+F opens the search and takes the dialog line after it; a modifier with no accelerator
  // leaves the key to the view.
  EXPECT_EQ(Run("open " + book +
                "\nkey F ctrl\ndialog ok 1004=needle\nbar\n"
                "key PageDown ctrl alt\nbar\nkey F\nbar\n"),
            0)
      << err.str();
  // The step from 30 to 28 shows that PageDown reached the view despite ctrl and alt. The plain F
  // moves nothing and opens no dialog; an unanswered one would have ended the run with status 2.
  EXPECT_EQ(out.str(),
            "position: 30 / 42\ntitle: book （30 / 42）\n"
            "position: 28 / 42\ntitle: book （28 / 42）\n"
            "position: 28 / 42\ntitle: book （28 / 42）\n");
}

TEST_F(ScriptRunnerTest, ErrorsNameTheirLine) {
  // Line numbers count blank and comment lines too: in the third-line case, an empty line and "#
  // x" come before the command that fails.
  const std::pair<std::string, std::string> cases[] = {
      {"bar\nfly away\n", "script:2: unknown command: fly\n"},
      {"size 0 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"size 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"size 10 10 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"shot\n", "script:1: shot needs a file name\n"},
      {"\n# x\ncommand fly\n", "script:3: unknown command name or id: fly\n"},
      {"dialog ok\n", "script:1: a dialog answer without a command before it\n"},
      {"key Tab\n",
       "script:1: key needs a key name and optionally shift, ctrl and alt, each once\n"},
      {"key Up meta\n",
       "script:1: key needs a key name and optionally shift, ctrl and alt, each once\n"},
      {"key Up ctrl ctrl\n",
       "script:1: key needs a key name and optionally shift, ctrl and alt, each once\n"},
      {"key F ctrl\n", "script:1: the dialog \"検索\" opened with no answer waiting\n"},
      {"tap 1\n", "script:1: tap needs X Y and optionally the milliseconds it is held\n"},
      {"tap 1 2 -5\n", "script:1: tap needs X Y and optionally the milliseconds it is held\n"},
  };
  for (const auto& [script, message] : cases) {
    EXPECT_EQ(Run(script), 2) << script;
    EXPECT_EQ(err.str(), message);
  }
  // The rest of this message is left open; only the line prefix is checked.
  EXPECT_EQ(Run("shot " + dir.File("no/such/folder/x.png").string() + "\n"), 2);
  EXPECT_NE(err.str().find("script:1: "), std::string::npos);
}

TEST_F(ScriptRunnerTest, LinesPastTheLengthLimitStopTheScript) {
  // Exactly 65536 bytes, the longest line accepted. Adding "# " in front gives 65538 and is
  // refused, while replacing the first x by # keeps 65536 and passes, so the newline is not
  // counted.
  const std::string longest(64 * 1024, 'x');
  struct Case {
    std::string script;
    std::string output;
    std::string message;
  };
  // Lines run as they are read, so a bar ahead of the overlong line still prints. Two cases have
  // no newline at the end, which shows that the limit does not wait for one.
  const Case cases[] = {
      {"# " + longest + "\n", "", "script:1: line longer than 65536 bytes\n"},
      {"bar\n\n" + longest + "x", "position: \ntitle: Tanzaku\n",
       "script:3: line longer than 65536 bytes\n"},
      {std::string(1 << 20, '\0'), "", "script:1: line longer than 65536 bytes\n"},
      // The command whose answers were being read when the long line came is not run.
      {"command ID_FILE_OPEN\ndialog ok\n" + longest + "y\n", "",
       "script:3: line longer than 65536 bytes\n"},
      // A line just at the limit is still a line.
      {"#" + longest.substr(1) + "\nbar\n", "position: \ntitle: Tanzaku\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), c.message.empty() ? 0 : 2) << c.message;
    EXPECT_EQ(out.str(), c.output);
    EXPECT_EQ(err.str(), c.message);
  }
}

TEST_F(ScriptRunnerTest, ACloseSignalWhileALineIsAwaitedStoresThePlaceAndRunsNoHalfLine) {
  const std::string book = Book("book.txt", std::string(200 * 5, 'x') + "\n");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // Opened for reading too, so that the FIFO never ends while the script waits on it.
  const int writer = ::open(dir.File("fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string written = "key PageDown\nbar\nkey Spa";
  // The FIFO buffers these bytes before the script is opened: two whole lines, then "key Spa" with
  // no newline.
  ASSERT_EQ(::write(writer, written.data(), written.size()), ssize_t(written.size()));
  std::string problem;
  auto script = headless::ScriptFile::Open(dir.File("fifo").string(), &problem);
  ASSERT_TRUE(script) << problem;
  int waits = 0;
  script->WaitWith([&](int fd) {
    // The first wait finds the buffered text and lets both whole lines run. The second is asked
    // for the rest of "key Spa"; raise returns only after the signal has been handled in this
    // thread, so the wait that follows already has the close request to act on.
    if (++waits == 2) std::raise(SIGTERM);  // with only the half line left to read
    return host.RunUntilReadable(fd);
  });
  EXPECT_EQ(Run(script->Stream(), book), 0);
  ::close(writer);
  // A third wait would mean that reading went on after the signal.
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(err.str(), "");
  const std::string turned = out.str();
  EXPECT_EQ(turned.rfind("position: ", 0), 0u);
  // The page must really have turned, or the comparison with the next run would also hold for a
  // place that was never stored.
  EXPECT_NE(turned.rfind("position: 1 /", 0), 0u);
  // Opening the same book again must print the very position and title seen before the signal.
  EXPECT_EQ(Run("bar\n", book), 0);
  EXPECT_EQ(out.str(), turned);
}

TEST(ScriptFile, OnlyRegularFilesFifosAndStandardInputAreRead) {
  testsupport::TempDir dir;
  testsupport::WriteBytes(dir.File("script.tzs"), "bar\n");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool accepted;
  };
  // Devices and folders are refused just like a missing file, and a problem text is set exactly
  // when no file is returned.
  const Case cases[] = {
      {dir.File("script.tzs").string(), true},
      {"-", true},
      {dir.Path().string(), false},
      {"/dev/zero", false},
      {"/dev/null", false},
      {dir.File("missing.tzs").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string problem;
    const auto file = headless::ScriptFile::Open(c.path, &problem);
    EXPECT_EQ(file != nullptr, c.accepted) << problem;
    EXPECT_EQ(problem.empty(), c.accepted) << problem;
  }
  std::string line;
  // The temporary script file lives until the end of this whole expression, so its stream is still
  // valid while getline reads. The string serves first for a problem text, then for the line.
  EXPECT_TRUE(std::getline(
      headless::ScriptFile::Open(dir.File("script.tzs").string(), &line)->Stream(), line));
  EXPECT_EQ(line, "bar");

  // A FIFO is read once its writer comes.
  std::thread writer([&] { testsupport::WriteBytes(dir.File("fifo"), "bar\nquit\n"); });
  std::string problem;
  auto fifo = headless::ScriptFile::Open(dir.File("fifo").string(), &problem);
  ASSERT_TRUE(fifo) << problem;
  // This reads to the end of input, which comes once the writer has closed its end.
  std::string text((std::istreambuf_iterator<char>(fifo->Stream())), {});
  writer.join();
  EXPECT_EQ(text, "bar\nquit\n");

  // A writer that came and went before the script was opened leaves its text: it is read, and
  // never waited for again. Another reader lets the writer open at once.
  const int other = ::open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(other, 0);
  testsupport::WriteBytes(dir.File("fifo"), "quit\n");
  auto late = headless::ScriptFile::Open(dir.File("fifo").string(), &problem);
  ASSERT_TRUE(late) << problem;
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(late->Stream())), {}), "quit\n");
  ::close(other);
}

}  // namespace
