// The reader in the Qt window: the same pages as on the headless host, the command bar, the
// accelerators, the message boxes and the file dialog, dropped files, and the end of the run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/TanzakuApp.h"
#include "document/DocSettingsStore.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/ScriptRunner.h"
#include "host/qt/FileOpenDialog.h"
#include "host/qt/MainWindow.h"
#include "host/qt/PageWidget.h"
#include "host/qt/QtDialog.h"
#include "host/qt/QtHost.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "resources/CommandTable.h"
#include "resources/DialogTemplates.h"
#include "views/MakimonoViewBase.h"

namespace {

using qthost::QtDialog;

// Enough lines for several pages at any size used here.
std::string ManyLines() {
  std::string text;
  for (int i = 0; i < 120; ++i)
    text += "\x82\xA0\x82\xA2\x82\xA4 line " + std::to_string(i) + "\r\n";  // あいう
  return text;
}

// Writes into whichever registry is open at that moment, so it belongs between Registry::Open and
// the start of the application, where both callers have it.
void TurnAntiAliasOn() {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(settings::WriteOnOff(*key, settings::kAntiAlias, true));
}

// What a headless run leaves behind, held by value because the view and its host are gone when the
// caller compares it. A topLine of -1 means the script's loop was never reached, as a real top
// line is 0 or more.
struct Shown {
  platform::FrameImage framebuffer;
  std::u16string bar;
  std::u16string title;
  int topLine = -1;
};

// One test may start and stop the reader many times over the same temporary folder. Start installs
// the process-wide host and registry and Stop takes them away again, so only one reader can run at
// a time.
class QtReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    qttest::Application();
    book = Book("book.txt", ManyLines());
  }
  // Runs after a failed assertion or a skip too, which is how a reader left running gets closed.
  // Where the test has already called Stop, the second call finds no application and has no window
  // to destroy.
  void TearDown() override { Stop(); }

  // The bytes are written as given, so each caller picks the encoding and the line ends. The path
  // that comes back can serve directly as the command line of Start.
  std::string Book(const std::string& name, const std::string& bytes) {
    testsupport::WriteBytes(dir.File(name), bytes);
    return dir.File(name).string();
  }

  // The reader in its window, on a fresh settings store.
  // A named `store` is kept from one start to the next.
  void Start(const std::string& commandLine, int cx = 240, int cy = 320, int screenWidth = 800,
             bool antiAlias = false, const std::string& store = "") {
    // The order matters: first the host, then the store opened and filled, and the application
    // last, so that it starts with the settings written here already in place.
    host = std::make_unique<qthost::QtHost>(qthost::QtHostOptions{cx, cy, screenWidth});
    platform::SetHost(host.get());
    // Without a name the counter makes a new file, such as qt-1.sqlite3 and then qt-2.sqlite3.
    // With a name, a second Start opens the same file and sees what the first reader stored.
    ASSERT_TRUE(platform::Registry::Open(
        dir.File(store.empty() ? "qt-" + std::to_string(++stores) + ".sqlite3" : store).string()));
    if (antiAlias) TurnAntiAliasOn();
    if (prepareStore) prepareStore();
    app = std::make_unique<CTanzakuApp>(platform::Utf8ToUtf16(commandLine));
    ASSERT_TRUE(app->StartApplication());
    ASSERT_NE(host->Window(), nullptr);
    // Handles the events the start left queued, so that a test first looks at a window that is
    // laid out and painted.
    qttest::Pump();
  }

  void Stop() {
    if (app) {
      // A reader closed from inside its message loop has already cleared m_pMainWnd, so the window
      // is destroyed here only when the test left it open.
      if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
      app->EndApplication();
      app.reset();
    }
    // The host goes only after the application, and the registry stays open until both are gone,
    // so whatever they store while ending still finds it.
    host.reset();
    platform::Registry::Close();
    platform::SetHost(nullptr);
  }

  // The same start and script on the headless host: what its view shows at the end.
  Shown Headless(const std::string& commandLine, int cx, int cy, bool antiAlias,
                 const std::string& script, double ratio = 1.0) {
    // This replaces the process-wide host and leaves none installed, with the registry closed.
    // Call it before Start or after Stop, not while the window's reader is running.
    headless::HeadlessHost headlessHost;
    headlessHost.SetViewSize(cx, cy);
    headlessHost.SetDevicePixelRatio(ratio);
    headlessHost.SetScreenWidth(800);
    platform::SetHost(&headlessHost);
    EXPECT_TRUE(platform::Registry::Open(
        dir.File("headless-" + std::to_string(++stores) + ".sqlite3").string()));
    if (antiAlias) TurnAntiAliasOn();
    Shown shown;
    // AfxWinMain ends up in this function instead of in a real message loop. The script therefore
    // runs on a fully started reader, and the results are copied while the view still exists.
    headlessHost.SetMessageLoop([&] {
      std::istringstream in(script);
      std::ostringstream out, err;
      headless::ScriptRunner runner(headlessHost, out, err);
      EXPECT_EQ(runner.Run(in), 0) << err.str();
      // Work put off until idle time is done before the copy, so the image, the bar and the title
      // belong to the same final state.
      headlessHost.Idle();
      const auto* view = dynamic_cast<CMakimonoViewBase*>(AfxGetApp()->m_pMainWnd->GetActiveView());
      shown = {view->Framebuffer(), headlessHost.CommandBarText(), headlessHost.WindowTitle(),
               view->TopLine()};
    });
    {
      // The inner scope destroys the application before the registry is closed and the host taken
      // away below.
      CTanzakuApp headlessApp(platform::Utf8ToUtf16(commandLine));
      AfxWinMain(headlessApp);
    }
    platform::Registry::Close();
    platform::SetHost(nullptr);
    return shown;
  }

  // Looks the view up at each call and dereferences it unchecked, so it needs a started reader
  // whose main window still exists. After a close through the message loop it must not be called.
  CMakimonoViewBase& View() {
    return *dynamic_cast<CMakimonoViewBase*>(app->m_pMainWnd->GetActiveView());
  }
  const CMakimonoDoc& Doc() { return *View().GetDocument(); }
  qthost::MainWindow& Window() { return *host->Window(); }
  qthost::PageWidget& Page() { return *host->Window()->Page(); }
  std::string Title() { return Window().windowTitle().toStdString(); }
  // An empty string means that the grabbed page and the view's framebuffer agree. Tests compare
  // with "" rather than with a bool so that a failure prints where they differ.
  std::string Difference() {
    return qttest::Difference(qttest::Grab(Page()), View().Framebuffer());
  }

  // The pump after the key lets queued work and paints finish. A test that must look before that,
  // or whose key ends the run, calls QTest::keyClick itself.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&Page(), key, mods);
    qttest::Pump();
  }
  // Resizes the window so that the page takes this size.
  void PageSize(int cx, int cy) {
    // The window is larger than its page by the bars around it, so it is changed by the difference
    // only. Going from a page of 240 by 320 to 300 by 260 makes the window 60 wider and 60 lower.
    Window().resize(Window().size() + QSize(cx, cy) - Page().size());
    qttest::Pump();
    ASSERT_EQ(Page().size(), QSize(cx, cy));
  }

  // Declared before the host and the application, so it is destroyed after them and the folder
  // outlasts everything that has files open in it.
  testsupport::TempDir dir;
  std::string book;
  // Shared by Start and Headless and raised before use, so no two unnamed stores of a test get the
  // same number.
  int stores = 0;
  // Run on each fresh store of the window before the reader starts.
  std::function<void()> prepareStore;
  // The host goes after the application object whose windows it shows.
  std::unique_ptr<qthost::QtHost> host;
  std::unique_ptr<CTanzakuApp> app;
};

// The same steps run twice, once as a script and once as real Qt input. After each step the window
// is compared with its own framebuffer, and after the last one with the headless result.
TEST_F(QtReaderTest, WindowShowsWhatTheHeadlessHostShowsAfterKeysTapsAndAResize) {
  for (const bool antiAlias : {false, true}) {
    SCOPED_TRACE(antiAlias ? "anti-aliased view" : "direct view");
    const Shown expected =
        Headless(book, 240, 320, antiAlias,
                 "key PageDown\nkey Down\ntap 120 300\nkey Space shift\nsize 300 260\nkey Right\n");
    Start(book, 240, 320, 800, antiAlias);
    // The headless run above used a ratio of 1, so at any other ratio the two framebuffers would
    // differ in size and the comparison would say nothing.
    if (Page().devicePixelRatioF() != 1.0) GTEST_SKIP() << "compared at one device pixel a pixel";
    ASSERT_EQ(Page().size(), QSize(240, 320));
    EXPECT_EQ(Difference(), "") << "at start";
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"PageDown", [&] { Key(Qt::Key_PageDown); }},
        {"Down", [&] { Key(Qt::Key_Down); }},
        {"tap",
         [&] {
           // The same point as the script's "tap 120 300", in page coordinates: the middle of the
           // width, 20 pixels above the bottom edge.
           QTest::mouseClick(&Page(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 300));
           qttest::Pump();
         }},
        {"Shift+Space", [&] { Key(Qt::Key_Space, Qt::ShiftModifier); }},
        {"resize", [&] { PageSize(300, 260); }},
        {"Right", [&] { Key(Qt::Key_Right); }},
    };
    for (const auto& [name, step] : steps) {
      step();
      EXPECT_EQ(Difference(), "") << "after " << name;
    }
    EXPECT_EQ(qttest::Difference(qttest::Grab(Page()), expected.framebuffer), "")
        << "the headless page";
    // Equal pixels alone would not show that both readers are at the same place, so the line
    // number and the texts of the bar and the title are compared too.
    EXPECT_EQ(View().TopLine(), expected.topLine);
    EXPECT_EQ(Window().PositionLabel()->text().toStdU16String(), expected.bar);
    EXPECT_EQ(Window().windowTitle().toStdU16String(), expected.title);
    Stop();
  }
}

// Keeps the framebuffer each paint of the page widget shows, while `counting` is set.
TEST_F(QtReaderTest, ThePageIsDrawnAtTheScreensDevicePixelRatio) {
  // At QT_SCALE_FACTOR=2 the same logical page has twice the device pixels and twice the type.
  const qreal ratio = qApp->devicePixelRatio();
  for (const bool antiAlias : {false, true}) {
    SCOPED_TRACE(antiAlias ? "anti-aliased view" : "direct view");
    // The empty script makes the headless host show just its first page, rendered at the ratio of
    // the Qt screen.
    const Shown expected = Headless(book, 240, 320, antiAlias, "", ratio);
    Start(book, 240, 320, 800, antiAlias);
    ASSERT_EQ(Page().devicePixelRatioF(), ratio);
    const CMakimonoViewBase::DipSizes dip = View().GetDipSizes();
    // The view's settings hold device pixels, the DIP sizes logical ones. At a ratio of 2 a size
    // of 16 becomes 32; at 1.5 a size of 11 gives 16.5, which lround takes up to 17.
    EXPECT_EQ(View().Settings().m_nFontSize, std::lround(dip.fontSize * ratio));
    EXPECT_EQ(View().Settings().m_nRubySize, std::lround(dip.rubySize * ratio));
    EXPECT_EQ(View().Settings().m_nLineSpacing, std::lround(dip.lineSpacing * ratio));
    EXPECT_EQ(View().ClientWidth(), std::lround(Page().width() * ratio));
    EXPECT_EQ(qttest::Difference(qttest::Grab(Page()), expected.framebuffer), "");
    Stop();
  }
}

// An event filter sees a paint event before the widget does, so each stored image is the
// framebuffer as it stood when that paint was about to show it.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget& page, const CWnd& view) : m_view(view) { page.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // A copy is kept for each paint, because the view goes on drawing into its own framebuffer
    // with later page turns.
    if (counting && event->type() == QEvent::Paint) painted.push_back(m_view.Framebuffer());
    // Returning false passes the event on. With true the page would not be painted at all and the
    // watch would change what it measures.
    return false;
  }
  bool counting = false;
  std::vector<platform::FrameImage> painted;

 private:
  // Only a reference, so the watch must not receive paints after the view is gone.
  const CWnd& m_view;
};

// A forward page turn of the anti-aliased view reaches the screen while the key is still being
// handled, before the page after it is rendered, not when the event loop next runs.
TEST_F(QtReaderTest, AForwardPageTurnIsPaintedBeforeTheKeyReturns) {
  Start(book, 240, 320, 800, true);
  ASSERT_EQ(View().TopLine(), 0);
  PaintWatch watch(Page(), View());
  watch.counting = true;
  // Sent directly rather than through Key, whose pump would run the event loop and let a late
  // paint be counted as one made during the key.
  QTest::keyClick(&Page(), Qt::Key_PageDown);
  watch.counting = false;
  ASSERT_GT(View().TopLine(), 0);
  ASSERT_FALSE(watch.painted.empty()) << "nothing painted while the key was handled";
  // The first paint is the one that counts: had it shown the old page, a correct later paint would
  // not make the turn prompt.
  const platform::FrameImage& first = watch.painted.front();
  const platform::FrameImage& turned = View().Framebuffer();
  ASSERT_EQ(first.Width(), turned.Width());
  ASSERT_EQ(first.Height(), turned.Height());
  // Compares width times height pixels in one run. The sizes have to be asserted first, since
  // std::equal reads as many pixels from the second image as the first one has.
  EXPECT_TRUE(std::equal(first.Pixels(),
                         first.Pixels() + std::size_t(first.Width()) * first.Height(),
                         turned.Pixels()))
      << "the first paint shows the new page";
  qttest::Pump();
  EXPECT_EQ(Difference(), "");
}

// What the screen holds of the page, read back from the window's backing store, against the
// view's framebuffer: every pixel opaque and of the framebuffer's colour.
std::string ScreenDifference(qthost::MainWindow& window, qthost::PageWidget& page,
                             const platform::FrameImage& framebuffer) {
  // The whole window, then the page's place in it.
  const QImage whole = window.screen()->grabWindow(window.winId()).toImage();
  // The page sits below the bars, so its top left corner is turned into window coordinates before
  // that part is cut out of the grabbed image.
  const QPoint at = page.mapTo(&window, QPoint(0, 0));
  const QImage shown = whole.copy(QRect(at, QSize(framebuffer.Width(), framebuffer.Height())))
                           .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < shown.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(shown.constScanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      // The top byte of an ARGB32 pixel is its alpha: 0x80FFFFFF shifted right by 24 gives 0x80,
      // which is not opaque, while 0xFFFFFFFF gives 0xFF.
      if (row[x] >> 24 != 0xFF)
        return "not opaque at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return qttest::Difference(shown, framebuffer);
}

// The page is shown from the framebuffer's own memory, a part at a time when Qt asks for a
// part: after turns, steps and repaints of parts the screen holds the framebuffer exactly.
TEST_F(QtReaderTest, TheScreenHoldsTheFramebufferAfterTurnsAndRepaintsOfParts) {
  for (const bool antiAlias : {false, true}) {
    SCOPED_TRACE(antiAlias ? "anti-aliased view" : "direct view");
    Start(book, 240, 320, 800, antiAlias);
    // The offscreen platform reads back logical pixels only.
    if (Page().devicePixelRatioF() != 1.0) GTEST_SKIP() << "read back at one device pixel a pixel";
    const auto screen = [&] { return ScreenDifference(Window(), Page(), View().Framebuffer()); };
    EXPECT_EQ(screen(), "") << "at start";
    // The page is 240 by 320, so the rectangle at (200, 290) sized 100 by 100 covers just its 40
    // by 30 corner. The last repaint asks for a region of two separate rectangles, 20 by 20 and 40
    // by 10.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"PageDown", [&] { Key(Qt::Key_PageDown); }},
        {"Down", [&] { Key(Qt::Key_Down); }},
        {"PageUp", [&] { Key(Qt::Key_PageUp); }},
        // Parts of the page asked for again: one inside, one across an edge, two at once.
        {"a part inside", [&] { Page().repaint(QRect(30, 40, 50, 70)); }},
        {"a part across the edge", [&] { Page().repaint(QRect(200, 290, 100, 100)); }},
        {"two parts", [&] { Page().repaint(QRegion(0, 0, 20, 20) + QRegion(100, 150, 40, 10)); }},
        {"PageDown again", [&] { Key(Qt::Key_PageDown); }},
    };
    for (const auto& [name, step] : steps) {
      step();
      // The repaint steps do not pump events themselves as Key does, so it is done here for all of
      // them before the screen is read back.
      qttest::Pump();
      EXPECT_EQ(screen(), "") << "after " << name;
    }
    Stop();
  }
}

// Whichever way the reader is closed, the window comes back at the size it was left at, and the
// resumed book at the page left (but for Shift+Escape, which keeps no reading).
TEST_F(QtReaderTest, EveryWayOfClosingKeepsTheWindowAndThePage) {
  // The defaults describe the usual case, a direct view that keeps its place, so a row of the
  // table names only what differs.
  struct Way {
    const char* name;
    std::function<void()> close;
    bool antiAlias = false;
    bool keepsPlace = true;
  };
  const auto closeBox = [this] { Window().findChild<QToolButton*>("closeBox")->click(); };
  const Way ways[] = {
      {"close box", closeBox},
      {"close box, anti-aliased", closeBox, true},
      {"Escape", [this] { QTest::keyClick(&Page(), Qt::Key_Escape); }},
      {"Shift+Escape", [this] { QTest::keyClick(&Page(), Qt::Key_Escape, Qt::ShiftModifier); },
       false, false},
      {"Ctrl+Q", [this] { QTest::keyClick(&Page(), Qt::Key_Q, Qt::ControlModifier); }},
      {"File-Exit", [this] { Window().findChild<QAction*>("exit")->trigger(); }},
      {"SIGTERM", [] { std::raise(SIGTERM); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Both starts of one way share this file, for example kept-Ctrl+Q.sqlite3, and no other way
    // uses it. What the second start finds was therefore left by this way of closing.
    const std::string store = std::string("kept-") + way.name + ".sqlite3";
    Start(book, 240, 320, 800, way.antiAlias, store);
    // Moves the window away from the size it started with; otherwise a reader that forgot the size
    // and came up at its default would pass.
    Window().resize(Window().width() + 157, Window().height() + 93);
    qttest::Pump();
    View().JumpToLine(View().LineCount() / 2);
    // Read back from the view after the jump, so the later comparison is with the line the view
    // really settled on.
    const int top = View().TopLine();
    const QSize left = Window().size();
    const int cx = View().Geometry().cxClient;
    // A timer of zero fires once the message loop runs, so the close happens inside RunMessageLoop
    // as it would for a user. With the window as its context, it is dropped if the window goes
    // first.
    QTimer::singleShot(0, &Window(), [&] { way.close(); });
    EXPECT_EQ(host->RunMessageLoop(), 0);
    Stop();
    Start(book, 240, 320, 800, way.antiAlias, store);
    EXPECT_EQ(Window().size(), left);
    EXPECT_EQ(View().Geometry().cxClient, cx);
    if (way.keepsPlace) {
      EXPECT_EQ(View().TopLine(), top);
    }
    Stop();
  }
}

// A close signal ends whatever modal windows are open as Cancel, innermost first, and then the
// reader closes as without them, its place kept.
TEST_F(QtReaderTest, ACloseSignalCancelsTheModalWindowsAndThenEndsTheReader) {
  // For the cases with a single modal window. std::raise comes back only after the signal handler
  // has run, still inside the answer to that window.
  const auto signal = [](QWidget&) { std::raise(SIGTERM); };
  // Opens a second modal window over `outer` with `open`; the signal comes while it shows.
  const auto over = [](QWidget& outer, std::function<void(QtDialog&)> open) {
    // This runs inside the answer to the first window, so a second answer is set up here before
    // the step that opens another window on top.
    auto* dialog = qobject_cast<QtDialog*>(&outer);
    ASSERT_NE(dialog, nullptr);
    bool inner = false;
    qttest::ModalAnswer answer([&](QWidget& window) {
      // Stays false when the window being answered is the outer one again, so the check after open
      // proves that a second window did appear.
      inner = &window != &outer;
      std::raise(SIGTERM);
    });
    open(*dialog);
    EXPECT_TRUE(inner);
  };
  // The open function runs from the message loop and leads to a modal window; inside then acts on
  // that window while it is showing.
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<void(QWidget&)> inside;  // on the first modal window; raises the signal
  };
  const Case cases[] = {
      {"key list", [this] { QTest::keyClick(&Page(), Qt::Key_F1); }, signal},
      {"File-Open", [this] { QTest::keyClick(&Page(), Qt::Key_O, Qt::ControlModifier); }, signal},
      {"document settings", [this] { QTest::keyClick(&Page(), Qt::Key_P, Qt::ControlModifier); },
       signal},
      // A line typed but not confirmed: the reader stays where it was.
      {"jump", [this] { host->RunCommand(resources::ID_JUMP_LINE); },
       [](QWidget& window) {
         // Controls of a dialog carry their resource number, written as text, as their object
         // name.
         auto* edit = window.findChild<QLineEdit*>(QString::number(resources::IDC_JUMP_LINE));
         ASSERT_NE(edit, nullptr);
         QTest::keyClicks(edit, QStringLiteral("5"));
         std::raise(SIGTERM);
       }},
      {"jump, its refusal over it", [this] { host->RunCommand(resources::ID_JUMP_LINE); },
       [over](QWidget& window) {
         over(window, [](QtDialog& jump) {
           // Text that is no number makes OK bring up a refusal box over the jump dialog, so the
           // signal comes with two modal windows open.
           QTest::keyClicks(jump.findChild<QLineEdit*>(QString::number(resources::IDC_JUMP_LINE)),
                            QStringLiteral("x"));
           jump.OkButton()->click();
         });
       }},
      {"settings, the colours over them", [this] { host->RunCommand(resources::ID_APP_SETTINGS); },
       [over](QWidget& window) {
         over(window, [](QtDialog& settings) {
           settings.findChild<QPushButton*>(QString::number(resources::IDC_COLOR_BUTTON))->click();
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(book);
    View().JumpToLine(20);
    qttest::ModalAnswer answer(c.inside);
    // Should a window stay open, this destroys the main window so that the loop can end; the check
    // of Fired then fails the test instead of leaving it hanging.
    qttest::ModalWatchdog watchdog(10000, [&] {
      if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    });
    QTimer::singleShot(0, &Window(), [&] { c.open(); });
    EXPECT_EQ(host->RunMessageLoop(), 0);
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(watchdog.Fired()) << "a window stayed open";
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    // Read before Stop, while the registry is still open. The settings are looked up by the path
    // of the book.
    const auto stored = ReadDocSettings(platform::Utf8ToUtf16(book));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_nTopLine, 20);
    Stop();
  }
}

TEST_F(QtReaderTest, MenuHoldsEveryEntryAndTheRecentFilesTakeThePlaceholdersPlace) {
  // With no book on the command line and a fresh store, the list of recent files is empty.
  Start("");
  QMenu* fileMenu = Window().menuBar()->actions().front()->menu();
  const auto ids = [&] {
    std::vector<UINT> list;
    // A separator counts as 0, which is also the number it must have in the menu table for the two
    // lists to be equal.
    for (QAction* a : fileMenu->actions())
      list.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    return list;
  };
  const auto menus = resources::MainMenu();
  std::vector<UINT> expected;
  for (const auto& item : menus.front().items) expected.push_back(item.nID);
  // Sent by hand in place of opening the menu; the recent files are brought up to date on this
  // signal.
  emit fileMenu->aboutToShow();
  EXPECT_EQ(ids(), expected) << "no recent files: the greyed placeholder";
  QAction* placeholder = fileMenu->actions()[3];
  EXPECT_FALSE(placeholder->isEnabled());
  EXPECT_EQ(placeholder->text(), QStringLiteral("最新のファイル"));

  // The ampersand in the name is deliberate. Qt takes a single one in a menu text as the mark of
  // an access key, so the entry must show it doubled, while "&1 " really is such a mark.
  const std::string other = Book("a&b.txt", "x\r\ny\r\n");
  app->OpenDocumentFile(platform::Utf8ToUtf16(book));
  app->OpenDocumentFile(platform::Utf8ToUtf16(other));
  emit fileMenu->aboutToShow();
  // The placeholder at index 3 gives way to two entries, so everything after it moves down by one.
  expected.erase(expected.begin() + 3);
  expected.insert(expected.begin() + 3,
                  {resources::ID_FILE_MRU_FILE1, resources::ID_FILE_MRU_FILE1 + 1});
  EXPECT_EQ(ids(), expected);
  QAction* first = fileMenu->actions()[3];
  // The newest file comes first: a&b.txt was opened last and is entry 1, which leaves the book as
  // entry 2.
  QAction* second = fileMenu->actions()[4];
  EXPECT_TRUE(first->isEnabled());
  EXPECT_TRUE(first->text().startsWith(QStringLiteral("&1 ")));
  EXPECT_TRUE(first->text().endsWith(QStringLiteral("a&&b.txt"))) << first->text().toStdString();
  EXPECT_EQ(second->objectName(), QString::number(resources::ID_FILE_MRU_FILE1 + 1));

  second->trigger();
  qttest::Pump();
  EXPECT_EQ(Doc().m_strFilePath, platform::Utf8ToUtf16(book));
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The total after the slash is left open.
  EXPECT_EQ(Title().rfind("book （1 / ", 0), 0u) << Title();
  EXPECT_EQ(Difference(), "");
}

TEST_F(QtReaderTest, ToolbarFollowsTheScreenWidth) {
  // The window is 240 by 320 in both starts and only the screen width changes, so the toolbar can
  // depend on nothing else here.
  Start(book, 240, 320, 240);
  EXPECT_EQ(Window().ToolBar(), nullptr);
  EXPECT_EQ(Window().menuBar()->actions().size(), qsizetype(resources::MainMenu().size()));
  Stop();
  Start(book, 240, 320, 480);
  ASSERT_NE(Window().ToolBar(), nullptr);
  int buttons = 0;
  for (QAction* a : Window().ToolBar()->actions()) buttons += a->isSeparator() ? 0 : 1;
  EXPECT_EQ(buttons, 3);
}

TEST_F(QtReaderTest, CtrlSDoesNothingAndCtrlHomeJumpsToTheFirstLine) {
  Start(book);
  const std::string bytes = testsupport::ReadBytes(book);
  View().JumpToLine(10);
  host->Idle();  // called from here, not from an event the host delivered
  ASSERT_EQ(View().TopLine(), 10);
  const std::string titleAt10 = Title();
  {
    // Closes whatever might open, so an unexpected box fails the check below rather than blocking
    // the test.
    qttest::ModalAnswer anyBox([](QWidget& modal) { modal.close(); });
    Key(Qt::Key_S, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    qttest::Pump(20);
    EXPECT_FALSE(anyBox.Answered()) << "no message, no dialog";
  }
  EXPECT_EQ(View().TopLine(), 10);
  EXPECT_EQ(Title(), titleAt10);
  EXPECT_EQ(testsupport::ReadBytes(book), bytes) << "the book is never written";

  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(View().TopLine(), 0);
  EXPECT_EQ(Title().rfind("book （1 / ", 0), 0u) << Title();
  EXPECT_EQ(Window().PositionLabel()->text().left(4), QStringLiteral("1 / "));
  EXPECT_EQ(Difference(), "");
}

TEST_F(QtReaderTest, FailedLoadShowsItsMessageBoxAndKeepsTheBook) {
  Start(book);
  QString caption, text;
  // The answer has to be ready before the failing open, which does not return until its message
  // box is closed. The texts are copied out because the box may be gone afterwards.
  qttest::ModalAnswer answer([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    box->accept();
  });
  app->OpenDocumentFile(platform::Utf8ToUtf16(dir.File("missing.txt").string()));
  qttest::Pump();
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(caption, QStringLiteral("Tanzaku"));
  EXPECT_FALSE(text.isEmpty());
  EXPECT_EQ(Doc().m_strFilePath, platform::Utf8ToUtf16(book));
  // A modal box disables the window beneath it, so this checks that the main window can be used
  // again.
  EXPECT_TRUE(app->m_pMainWnd->IsWindowEnabled());
}

TEST_F(QtReaderTest, FileOpenDialogHasTheFiltersAndStartsInTheFolderChosenLast) {
  // The last folder is static and outlives each reader, so it is cleared before and after;
  // otherwise one test's choice would decide where another test's dialog opens.
  CTanzakuApp::s_strLastFolder.clear();
  Start(book);
  std::filesystem::create_directories(dir.File("shelf"));
  const std::string other = Book("shelf/other.txt", "\x82\xA8\r\n");

  QStringList filters;
  bool mustExist = false;
  QString title;
  {
    qttest::ModalAnswer answer([&](QWidget& modal) {
      auto* dialog = qobject_cast<qthost::FileOpenDialog*>(&modal);
      ASSERT_NE(dialog, nullptr);
      filters = dialog->NameFilters();
      mustExist = dialog->FileMustExist();
      title = dialog->windowTitle();
      ASSERT_TRUE(dialog->SetFolder(dir.File("shelf").string()));
      EXPECT_TRUE(dialog->Choose(QStringLiteral("other.txt")));  // as a user's double click
    });
    Key(Qt::Key_O, Qt::ControlModifier);  // the accelerator reaches the application's File-Open
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_EQ(filters, (QStringList{QStringLiteral("テキストファイル (*.txt *.zip)"),
                                  QStringLiteral("All Files (*.*) (*)")}));
  EXPECT_TRUE(mustExist);
  EXPECT_EQ(title, QStringLiteral("Open"));
  EXPECT_EQ(Doc().m_strFilePath, platform::Utf8ToUtf16(other));
  EXPECT_EQ(CTanzakuApp::s_strLastFolder, platform::Utf8ToUtf16(dir.File("shelf").string()));
  EXPECT_EQ(Title().rfind("other （1 / ", 0), 0u) << Title();

  // From the toolbar the next time: it opens in that folder; cancelled, nothing changes.
  std::u16string folder;
  {
    qttest::ModalAnswer answer([&](QWidget& modal) {
      auto* dialog = qobject_cast<qthost::FileOpenDialog*>(&modal);
      ASSERT_NE(dialog, nullptr);
      folder = dialog->Folder();
      dialog->reject();
    });
    Window().findChild<QAction*>("open")->trigger();
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_EQ(folder, platform::Utf8ToUtf16(dir.File("shelf").string()));
  EXPECT_EQ(Doc().m_strFilePath, platform::Utf8ToUtf16(other));
  CTanzakuApp::s_strLastFolder.clear();
}

TEST_F(QtReaderTest, FileOpenListsAndOpensNamesThatAreNotUtf8) {
  CTanzakuApp::s_strLastFolder.clear();
  Start(book);
  const std::string shelf = dir.File("shelf").string();
  // Creates the shelf along with the folder inside it, so the files below have a place to be
  // written to.
  std::filesystem::create_directories(shelf + "/sub folder");
  // Names as an archive from Windows leaves them: code page 932 bytes.
  const std::string sjisName = shelf + "/\x96\x7B.txt";    // 本.txt
  const std::string brokenName = shelf + "/\xFF\xFE.TXT";  // no encoding at all
  testsupport::WriteBytes(sjisName, "\x82\xA0\r\n");
  testsupport::WriteBytes(brokenName, "\x82\xA2\r\n");
  // Three names for the filters: notes.md appears only under the second filter, zipped.ZIP shows
  // that the case of an extension does not matter, and the name with a leading dot appears under
  // neither.
  testsupport::WriteBytes(shelf + "/notes.md", "x");
  testsupport::WriteBytes(shelf + "/zipped.ZIP", "x");
  testsupport::WriteBytes(shelf + "/.hidden.txt", "x");

  QStringList shown, allShown;
  std::u16string afterFolder;
  {
    qttest::ModalAnswer answer([&](QWidget& modal) {
      auto* dialog = qobject_cast<qthost::FileOpenDialog*>(&modal);
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->SetFolder(shelf));
      shown = dialog->ShownNames();
      dialog->SelectNameFilter(1);
      allShown = dialog->ShownNames();
      dialog->SelectNameFilter(0);
      // A name ending in a slash is a folder, and choosing it moves the dialog there without
      // closing it. The way up then leads back to the shelf, where the last choice finds 本.txt and
      // ends the dialog.
      EXPECT_TRUE(dialog->Choose(QStringLiteral("sub folder/")));
      afterFolder = dialog->Folder();
      EXPECT_TRUE(dialog->Choose(QStringLiteral("../")));
      EXPECT_TRUE(dialog->Choose(QStringLiteral("本.txt")));
    });
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Answered());
  }
  // The text the dialog displays for bytes that form no valid name. The same text is used further
  // down to choose that file.
  const QString broken = qthost::FileOpenDialog::ShownName("\xFF\xFE.TXT");
  // The way up and the folders first; the files in an order of their own.
  ASSERT_EQ(shown.size(), 5) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.mid(0, 2), (QStringList{QStringLiteral("../"), QStringLiteral("sub folder/")}));
  QStringList files = shown.mid(2);
  // Both lists are sorted, so the test does not depend on how the dialog orders the files.
  files.sort();
  QStringList expectedFiles{broken, QStringLiteral("本.txt"), QStringLiteral("zipped.ZIP")};
  expectedFiles.sort();
  EXPECT_EQ(files, expectedFiles);
  EXPECT_TRUE(allShown.contains(QStringLiteral("notes.md")));
  EXPECT_FALSE(allShown.contains(QStringLiteral(".hidden.txt")));
  EXPECT_EQ(afterFolder, platform::Utf8ToUtf16(shelf + "/sub folder"));
  // The path keeps its bytes: the document is the file itself, under its real name.
  EXPECT_EQ(Doc().m_strFilePath, platform::Utf8ToUtf16(sjisName));
  // Going to UTF-16 and back has to return the very same bytes, even though they are not UTF-8;
  // otherwise the stored path would not find the file again.
  EXPECT_EQ(platform::Utf16ToUtf8(Doc().m_strFilePath), sjisName);
  EXPECT_EQ(View().LineCount() > 0, true);

  {
    qttest::ModalAnswer answer([&](QWidget& modal) {
      auto* dialog = qobject_cast<qthost::FileOpenDialog*>(&modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->Choose(broken));
    });
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_EQ(platform::Utf16ToUtf8(Doc().m_strFilePath), brokenName);
  CTanzakuApp::s_strLastFolder.clear();
}

TEST_F(QtReaderTest, OneDroppedFileOpensAndAnythingElseIsNotTaken) {
  CTanzakuApp::s_strLastFolder.clear();
  Start(book);
  const std::string other = Book("dropped.txt", "\x82\xA8\r\n");
  const std::string third = Book("third.txt", "z\r\n");
  std::filesystem::create_directories(dir.File("folder"));
  struct Case {
    const char* what;
    QList<QUrl> urls;
    bool taken;
  };
  // The refused cases come first, so the book must still be open after each of them; the one file
  // that is taken comes last and replaces it.
  const Case cases[] = {
      {"a folder",
       {QUrl::fromLocalFile(QString::fromStdString(dir.File("folder").string()))},
       false},
      {"two files",
       {QUrl::fromLocalFile(QString::fromStdString(other)),
        QUrl::fromLocalFile(QString::fromStdString(third))},
       false},
      {"a web page", {QUrl(QStringLiteral("https://example.org/book.txt"))}, false},
      {"a missing file",
       {QUrl::fromLocalFile(QString::fromStdString(dir.File("gone.txt").string()))},
       false},
      {"one file", {QUrl::fromLocalFile(QString::fromStdString(other))}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(c.urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    // The drop is sent even when the entry was refused, so the window has to turn it down by its
    // own check as well.
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &drop);
    qttest::Pump();
    EXPECT_EQ(Doc().m_strFilePath, platform::Utf8ToUtf16(c.taken ? other : book));
  }
  EXPECT_EQ(Title().rfind("dropped （1 / ", 0), 0u) << Title();
  EXPECT_EQ(Difference(), "");
  // Not chosen in the File-Open dialog: its folder is left alone.
  EXPECT_TRUE(CTanzakuApp::s_strLastFolder.empty());
  // Opened through the framework, so it heads the recent files.
  ASSERT_NE(app->GetRecentFileList(), nullptr);
  EXPECT_EQ((*app->GetRecentFileList())[0], platform::Utf8ToUtf16(other));
}

TEST_F(QtReaderTest, ExitAndEscapeEndTheMessageLoop) {
  Start(book);
  QTimer::singleShot(0, &Window(), [&] { Window().findChild<QAction*>("exit")->trigger(); });
  EXPECT_EQ(host->RunMessageLoop(), 0);
  // The close inside the loop has removed both the application's main window and the host's, so
  // Stop has only the remaining objects to release.
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  EXPECT_EQ(host->Window(), nullptr);
  Stop();

  Start(book);
  QTimer::singleShot(0, &Window(), [&] { QTest::keyClick(&Page(), Qt::Key_Escape); });
  EXPECT_EQ(host->RunMessageLoop(), 0);
  EXPECT_EQ(host->Window(), nullptr);
  Stop();

  // Ctrl+Q closes as the window's close box does: the place is stored.
  Start(book);
  View().JumpToLine(20);
  QTimer::singleShot(0, &Window(),
                     [&] { QTest::keyClick(&Page(), Qt::Key_Q, Qt::ControlModifier); });
  EXPECT_EQ(host->RunMessageLoop(), 0);
  EXPECT_EQ(host->Window(), nullptr);
  const auto stored = ReadDocSettings(platform::Utf8ToUtf16(book));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->m_nTopLine, 20);
}

// Under Qt a modal box opened after the quit closes at once: the close tells of a lock still held
// before it ends the run, while the window is there.
TEST_F(QtReaderTest, AStoreStillLockedAtTheCloseIsToldWhileTheWindowIsThere) {
  Start(book);
  // A second connection to the reader's own store, playing another program that uses the same
  // file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(platform::Registry::Path().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
  // reader's attempts to store something find the database locked.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  View().JumpToLine(20);
  {
    // Answers the first message in a scope of its own, so that the answer set up below gets only
    // what appears during the close.
    qttest::ModalAnswer locked([](QWidget& modal) { modal.close(); });
    View().SaveChangedSettings();  // waits for the lock once, then keeps the record
    EXPECT_TRUE(locked.Answered());
  }
  QString text;
  bool windowShown = false;
  qttest::ModalAnswer closing([&](QWidget& modal) {
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) text = box->text();
    windowShown = host->Window() && host->Window()->isVisible();
    modal.close();
  });
  QTimer::singleShot(0, &Window(), [&] { Window().close(); });
  EXPECT_EQ(host->RunMessageLoop(), 0);
  // Committed only after the loop has ended, so the lock is held through the whole close.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(closing.Answered());
  EXPECT_TRUE(text.contains(QStringLiteral("still locked"))) << text.toStdString();
  EXPECT_TRUE(windowShown);
}

// Qt counts the wheel in eighths of a degree, and 120 is one notch of an ordinary mouse. The event
// goes straight to the page, so a burst is not merged in the event queue.
void Wheel(QWidget& page, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWheelEvent event(QPointF(10, 10), page.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, mods, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&page, &event);
}

TEST_F(QtReaderTest, TheWheelStepsPagesOrLinesAndAStormStaysBounded) {
  Start(book);
  const int perPage = View().Geometry().linesPerPage;
  // A negative delta moves forward. Two parts of -60 add up to -120 and turn one page, while a
  // single -30 stays below a notch and moves nothing.
  struct Case {
    std::vector<int> deltas;
    Qt::KeyboardModifiers mods;
    int lines;  // how far the top line moves from line 40
  } cases[] = {
      {{-120}, Qt::NoModifier, perPage},
      {{120}, Qt::NoModifier, -perPage},
      {{-120}, Qt::ShiftModifier, 1},
      {{-60, -60}, Qt::NoModifier, perPage},  // a touchpad sends a notch in parts
      {{-30}, Qt::NoModifier, 0},
      {{-120, 120}, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    View().JumpToLine(40);
    host->Idle();
    Page().update();
    for (int delta : c.deltas) Wheel(Page(), delta, c.mods);
    qttest::Pump();
    EXPECT_EQ(View().TopLine(), 40 + c.lines) << c.deltas.front() << " " << c.mods;
    // The part of a notch left over must not add up across cases.
    for (int delta : c.deltas) Wheel(Page(), -delta, c.mods);
    qttest::Pump();
  }

  // Thousands of notches before the loop runs again: a few pages, then the page is drawn.
  View().JumpToLine(0);
  host->Idle();
  // The event loop does not run between these, so the page cannot be redrawn between them through
  // queued events. Taken one by one, 5000 notches would run to the end of the book.
  for (int i = 0; i < 5000; ++i) Wheel(Page(), -120);
  qttest::Pump();
  EXPECT_GT(View().TopLine(), 0);
  // At most three pages for the whole burst, however many notches it had.
  EXPECT_LE(View().TopLine(), 3 * perPage);
  EXPECT_EQ(Difference(), "");
}

TEST_F(QtReaderTest, ThePagesContextMenuAndTheNewKeysRunTheirCommands) {
  Start(book);
  QMenu* menu = Window().PageMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<UINT> ids, expected;
  for (QAction* a : menu->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
  for (const auto& item : resources::PageContextMenu()) expected.push_back(item.nID);
  EXPECT_EQ(ids, expected);

  const int size = View().GetDipSizes().fontSize;
  // The actions carry their command number as data, so Zoom In is found by number and not by its
  // place or text.
  for (QAction* a : menu->actions())
    if (a->data().toUInt() == resources::ID_ZOOM_IN) a->trigger();
  qttest::Pump();
  EXPECT_EQ(View().GetDipSizes().fontSize, size + 1);
  // The size is now one above the start, so two steps down leave it one below. Plus then brings it
  // back, and Ctrl+0 must leave it at the starting size.
  Key(Qt::Key_Minus, Qt::ControlModifier);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(View().GetDipSizes().fontSize, size - 1);
  Key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(View().GetDipSizes().fontSize, size);
  EXPECT_EQ(Difference(), "");

  Key(Qt::Key_F11);
  EXPECT_TRUE(Window().isFullScreen());
  Key(Qt::Key_F11);
  EXPECT_FALSE(Window().isFullScreen());

  QString caption;
  {
    qttest::ModalAnswer answer([&](QWidget& modal) {
      caption = modal.windowTitle();
      modal.close();
    });
    Key(Qt::Key_F1);
    qttest::Pump(20);
  }
  EXPECT_EQ(caption, QStringLiteral("キー操作"));
}

TEST_F(QtReaderTest, APageThatFollowsThePaletteIsDarkOnADarkDesktop) {
  // The palette belongs to the whole application and not to one reader, so it is kept here and put
  // back at the end.
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, QColor(32, 32, 32));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  const struct {
    const char* name;
    bool follow;
    bool darkDesktop;
    std::uint32_t background;  // the framebuffer's 0xRRGGBB at the page's bottom right
  } cases[] = {
      {"following, dark", true, true, 0x1E1E1E},
      {"following, light", true, false, 0xFFFFFF},
      {"not following, dark", false, true, 0xF4ECD8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the reader starts, so its first page is already drawn for this palette.
    QApplication::setPalette(c.darkDesktop ? dark : before);
    // Refers to the case of this round, so it is set anew for each one; Start calls it once the
    // store is open and before the application exists.
    prepareStore = [&] {
      auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
      ASSERT_TRUE(key);
      ASSERT_TRUE(settings::WriteOnOff(*key, settings::kFollowPalette, c.follow));
      ASSERT_TRUE(settings::WriteColour(*key, settings::kForeColor, platform::RGB(91, 70, 54)));
      ASSERT_TRUE(settings::WriteColour(*key, settings::kBackColor, platform::RGB(244, 236, 216)));
    };
    Start(book);
    EXPECT_EQ(host->IsDarkPalette(), c.darkDesktop);
    const platform::FrameImage& frame = View().Framebuffer();
    // The mask drops the top byte, leaving 0xRRGGBB. A page that does not follow shows the stored
    // colour: 244, 236, 216 is 0xF4ECD8.
    EXPECT_EQ(frame.Row(View().ClientHeight() - 1)[View().ClientWidth() - 1] & 0xFFFFFFu,
              c.background);
    EXPECT_EQ(Difference(), "");
    // The stored colours stay whatever the page shows.
    EXPECT_EQ(settings::ReadColour(settings::kBackColor), platform::RGB(244, 236, 216));
    if (c.follow) {
      // The desktop turns the other way while the reader runs: the page follows.
      const int top = View().TopLine();
      QApplication::setPalette(c.darkDesktop ? before : dark);
      qttest::Pump();
      // The same reference is read again, so the view must have redrawn its framebuffer for the
      // new palette, without a restart and with the top line kept.
      EXPECT_EQ(frame.Row(View().ClientHeight() - 1)[View().ClientWidth() - 1] & 0xFFFFFFu,
                c.darkDesktop ? 0xFFFFFFu : 0x1E1E1Eu);
      EXPECT_EQ(View().TopLine(), top);
      EXPECT_EQ(Difference(), "");
    }
    Stop();
  }
  QApplication::setPalette(before);
}

}  // namespace
