// The Qt host with a frame and view of its own: what reaches the windows, and what is shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "host/qt/KeyMap.h"
#include "host/qt/MainWindow.h"
#include "host/qt/PageWidget.h"
#include "host/qt/QtHost.h"
#include "host/qt/QtTranslations.h"
#include "platform/FrameWnd.h"
#include "platform/Host.h"
#include "resources/CommandTable.h"

namespace {

constexpr UINT kTapTimer = 7;

// Records what reaches it and paints a pattern in which every pixel differs from its neighbours,
// so that any offset or scaling on the way to the screen shows.
class RecordingView : public CView {
 public:
  // Keeps each size in order, so a test can count size messages as well as read the latest.
  void OnSize(UINT, int cx, int cy) override { sizes.push_back({cx, cy}); }
  void OnKeyDown(UINT nChar, UINT, UINT) override {
    keys.push_back(nChar);
    // The sign of GetKeyState says whether the key is down. It is read inside the handler, as it
    // describes the message being handled and may be different afterwards.
    shifted.push_back(GetKeyState(VK_SHIFT) < 0);
  }
  void OnLButtonDown(UINT, platform::CPoint point) override {
    downs.push_back(point);
    // The capture brings the release here even when it happens outside the view, and the timer
    // starts with the same tap, so one press exercises both.
    SetCapture();
    SetTimer(kTapTimer, 20);
  }
  void OnLButtonUp(UINT, platform::CPoint point) override {
    ups.push_back(point);
    ReleaseCapture();
  }
  void OnTimer(UINT id) override {
    if (id != kTapTimer) return;
    // Kills the timer from within its own third tick. Were the kill ignored, `ticks` would go on
    // past 3.
    if (++ticks == 3) KillTimer(kTapTimer);
  }
  void OnPaint() override {
    platform::FrameImage& fb = MutableFramebuffer();
    // Red grows by 7 per column, green by 5 per row, and blue is x ^ y, each kept to 8 bits. Pixel
    // (1, 2) is 0x070A03; at x = 37 red wraps from 259 to 3, still different from the 252 beside
    // it.
    for (int y = 0; y < fb.Height(); ++y)
      for (int x = 0; x < fb.Width(); ++x)
        fb.Row(y)[x] = (std::uint32_t(x * 7 & 0xFF) << 16) | (std::uint32_t(y * 5 & 0xFF) << 8) |
                       std::uint32_t((x ^ y) & 0xFF);
    ++paints;
  }

  std::vector<std::pair<int, int>> sizes;
  std::vector<UINT> keys;
  std::vector<bool> shifted;
  std::vector<platform::CPoint> downs, ups;
  int ticks = 0;
  int paints = 0;
};

// The main frame's command bar and accelerators; records the commands it is given.
class RecordingFrame : public CFrameWnd {
 public:
  int OnCreate() override {
    CommandBar().InsertMenuBar(resources::MainMenu());
    // A host reporting a screen 240 wide gets menus and adornments but no toolbar images or
    // buttons, which is what the narrow-screen test relies on.
    if (platform::CurrentHost().ScreenWidth() != 240) {
      CommandBar().AddBitmap(resources::IDR_MAINFRAME, resources::kToolbarImages);
      CommandBar().AddButtons(resources::MainToolbar());
    }
    CommandBar().AddAdornments();
    LoadAccelTable(resources::MainAccelerators());
    // Zero lets the creation go on.
    return 0;
  }
  BOOL OnCmdMsg(UINT nID) override {
    // Each command is recorded and answered as handled, so none of them has a further effect in
    // these tests.
    commands.push_back(nID);
    return TRUE;
  }
  void OnDestroy() override { ++destroyed; }

  std::vector<UINT> commands;
  int destroyed = 0;
};

class QtHostTest : public testing::Test {
 protected:
  void SetUp() override { qttest::Application(); }
  // Takes the host out of the platform layer before the fixture's members are destroyed.
  void TearDown() override { platform::SetHost(nullptr); }

  // The frame shown by a host with these options; the view gets `cx` x `cy` first.
  void Show(int cx = 200, int cy = 160, int screenWidth = 800) {
    host = std::make_unique<qthost::QtHost>(qthost::QtHostOptions{cx, cy, screenWidth});
    platform::SetHost(host.get());
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(frame.CreateView(std::make_unique<RecordingView>(), nullptr));
    frame.ShowWindow();
    ASSERT_NE(host->Window(), nullptr);
    qttest::Pump();
  }
  // The cast holds because Show gives the frame a RecordingView.
  RecordingView& View() { return *static_cast<RecordingView*>(frame.GetActiveView()); }
  qthost::PageWidget& Page() { return *host->Window()->Page(); }

  // Declared first: the host goes last, after the windows it shows.
  std::unique_ptr<qthost::QtHost> host;
  RecordingFrame frame;
};

TEST_F(QtHostTest, ViewGetsItsInitialThenItsLaidOutSizeOnceAndNeverNothing) {
  Show(200, 160);
  const auto dpr = Page().devicePixelRatioF();
  // Two sizes exactly: the one asked of the host, before there is a layout, and the page's real
  // one in device pixels. A third would mean that a passing layout step had reached the view.
  ASSERT_EQ(View().sizes.size(), 2u) << "one initial size, one laid-out size";
  EXPECT_EQ(View().sizes[0], std::make_pair(200, 160));
  EXPECT_EQ(View().sizes[1], std::make_pair(int(std::lround(Page().width() * dpr)),
                                            int(std::lround(Page().height() * dpr))));

  // Resizes follow; one that leaves no room still gives the view a pixel in each direction.
  for (const QSize logical : {QSize(150, 90), QSize(0, 0), QSize(0, 50), QSize(120, 0)}) {
    Page().resize(logical);
    qttest::Pump();
    const auto [cx, cy] = View().sizes.back();
    // A zero length is raised to 1: a page of 0 by 50 at a ratio of 1 gives the view 1 by 50.
    EXPECT_EQ(cx, std::max(1, int(std::lround(logical.width() * dpr)))) << logical.width();
    EXPECT_EQ(cy, std::max(1, int(std::lround(logical.height() * dpr)))) << logical.height();
  }
  // One resize, one size change: a resize is passed on at once, not gathered up.
  const std::size_t before = View().sizes.size();
  // Follows a page of 120 by 0, so just the width differs. The height is 0 again and must still
  // arrive as 1.
  Page().resize(130, 0);
  qttest::Pump();
  EXPECT_EQ(View().sizes.size(), before + 1);
  EXPECT_EQ(View().sizes.back().second, 1);
}

TEST_F(QtHostTest, PageShowsTheFramebufferOneToOneInDevicePixels) {
  // Odd lengths, so that rounding or centring by half a pixel would shift the pattern and show up.
  Show(203, 151);
  EXPECT_GT(View().paints, 0);
  // An empty string means that the picture of the page and the view's framebuffer are the same.
  EXPECT_EQ(qttest::Difference(qttest::Grab(Page()), View().Framebuffer()), "");

  // Grows the width by 37 and cuts the height by 20, so the framebuffer has to be made and painted
  // anew in both directions.
  host->Window()->resize(host->Window()->size() + QSize(37, -20));
  qttest::Pump();
  EXPECT_EQ(qttest::Difference(qttest::Grab(Page()), View().Framebuffer()), "");
  EXPECT_EQ(View().Framebuffer().Width(),
            int(std::lround(Page().width() * Page().devicePixelRatioF())));

  // A tap lands on the device pixel under the pointer.
  QTest::mouseClick(&Page(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 21));
  const qreal dpr = Page().devicePixelRatioF();
  ASSERT_EQ(View().downs.size(), 1u);
  // The position is cut to a whole device pixel: at a ratio of 2 the point (10, 21) becomes (20,
  // 42).
  EXPECT_EQ(View().downs[0].x, int(10 * dpr));
  EXPECT_EQ(View().downs[0].y, int(21 * dpr));
}

TEST_F(QtHostTest, KeysReachTheViewAsVirtualKeysAfterTheAccelerators) {
  Show();
  // One key press and where it has to end up: in each row below either the view gets a virtual key
  // or the frame a command, never both.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    UINT viewKey;  // 0: the view sees nothing
    UINT command;  // 0: no command
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, 0x0D, 0},
      {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, 0},
      {Qt::Key_Space, Qt::NoModifier, 0x20, 0},
      {Qt::Key_PageUp, Qt::NoModifier, 0x21, 0},
      {Qt::Key_PageDown, Qt::NoModifier, 0x22, 0},
      {Qt::Key_Escape, Qt::NoModifier, 0x1B, 0},
      {Qt::Key_Left, Qt::NoModifier, 0x25, 0},
      {Qt::Key_Up, Qt::NoModifier, 0x26, 0},
      {Qt::Key_Right, Qt::NoModifier, 0x27, 0},
      {Qt::Key_Down, Qt::NoModifier, 0x28, 0},
      {Qt::Key_A, Qt::NoModifier, 0x41, 0},
      {Qt::Key_Z, Qt::NoModifier, 0x5A, 0},
      {Qt::Key_E, Qt::NoModifier, 0x45, 0},
      {Qt::Key_Equal, Qt::NoModifier, 0xBB, 0},
      {Qt::Key_Apostrophe, Qt::NoModifier, 0xDE, 0},
      {Qt::Key_BracketLeft, Qt::NoModifier, 0xDB, 0},
      {Qt::Key_BracketRight, Qt::NoModifier, 0xDD, 0},
      // Accelerators: the frame gets the command, the view no key, handled or not.
      {Qt::Key_S, Qt::ControlModifier, 0, resources::ID_FILE_SAVE},
      {Qt::Key_Home, Qt::ControlModifier, 0, resources::ID_JUMP_FIRST},
      {Qt::Key_O, Qt::ControlModifier, 0, resources::ID_FILE_OPEN},
      {Qt::Key_Backspace, Qt::AltModifier, 0, resources::ID_EDIT_UNDO},
      {Qt::Key_Insert, Qt::ShiftModifier, 0, resources::ID_EDIT_PASTE},
      {Qt::Key_F6, Qt::ShiftModifier, 0, resources::ID_PREV_PANE},
      {Qt::Key_F6, Qt::NoModifier, 0, resources::ID_NEXT_PANE},
      // Not in the table with these modifiers: an ordinary key.
      {Qt::Key_S, Qt::NoModifier, 0x53, 0},
      {Qt::Key_Home, Qt::NoModifier, 0x24, 0},
      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 0x53, 0},
  };
  for (const Case& c : cases) {
    // Cleared for every case, so that what is compared came from this key alone.
    View().keys.clear();
    frame.commands.clear();
    // Sent straight to the page, so the result depends neither on the window having the focus nor
    // on the event loop.
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    QApplication::sendEvent(&Page(), &press);
    SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " mods " << c.mods.toInt());
    if (c.viewKey) {
      // Compared with a list of one, so a key delivered twice fails too.
      EXPECT_EQ(View().keys, std::vector<UINT>{c.viewKey});
    } else {
      EXPECT_TRUE(View().keys.empty());
    }
    if (c.command) {
      EXPECT_EQ(frame.commands, std::vector<UINT>{c.command});
    } else {
      EXPECT_TRUE(frame.commands.empty());
    }
  }
  // A key with no virtual-key code reaches nobody.
  View().keys.clear();
  QKeyEvent meta(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier);
  QApplication::sendEvent(&Page(), &meta);
  EXPECT_TRUE(View().keys.empty());
  // Plus shares 0xBB with the equals key and the double quote shares 0xDE with the apostrophe: the
  // code stands for the key, not for the character that Shift makes of it.
  EXPECT_EQ(qthost::VirtualKeyOf(Qt::Key_Plus), 0xBBu);
  EXPECT_EQ(qthost::VirtualKeyOf(Qt::Key_QuoteDbl), 0xDEu);
}

TEST_F(QtHostTest, ShiftIsTheStateOfTheKeyMessage) {
  Show();
  // Shift comes from the event's modifiers here, as no real key is held down. The second, plain
  // press checks that the state does not stick to the next message.
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier);
  QApplication::sendEvent(&Page(), &shifted);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&Page(), &plain);
  EXPECT_EQ(View().shifted, (std::vector<bool>{true, false}));
  // Once both messages have been handled the host reports Shift as up.
  EXPECT_FALSE(host->IsShiftDown());
}

TEST_F(QtHostTest, TimersTickUntilKilledAndTheReleaseGoesToTheCapture) {
  Show();
  // The view's handler takes the capture and starts its timer, so the rest of the test depends on
  // this press.
  QTest::mousePress(&Page(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // Leaves as soon as three ticks have come, with a limit of 100 rounds, so a timer that never
  // runs fails the test and does not hang it.
  for (int i = 0; i < 100 && View().ticks < 3; ++i) qttest::Pump(10);
  // Gives a timer that was not killed the time for a fourth tick, which the next check would
  // catch.
  qttest::Pump(100);
  EXPECT_EQ(View().ticks, 3) << "the timer stops when killed from its own tick";
  // Released outside the page: the capture still gets it.
  QTest::mouseRelease(&Page(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, 400));
  ASSERT_EQ(View().ups.size(), 1u);
  EXPECT_LT(View().ups[0].x, 0);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // Other buttons are not the stylus.
  QTest::mouseClick(&Page(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  // Still the one press from the beginning: the right button added none.
  EXPECT_EQ(View().downs.size(), 1u);
}

TEST_F(QtHostTest, CommandBarBecomesMenusToolbarPositionAndCloseBox) {
  Show();
  qthost::MainWindow& window = *host->Window();
  const QList<QAction*> menus = window.menuBar()->actions();
  const auto expected = resources::MainMenu();
  // The counts are asserted before the loops, which index both lists with the same numbers.
  ASSERT_EQ(menus.size(), qsizetype(expected.size()));
  for (std::size_t m = 0; m < expected.size(); ++m) {
    EXPECT_EQ(menus[qsizetype(m)]->text().toStdU16String(), expected[m].strTitle);
    const QList<QAction*> items = menus[qsizetype(m)]->menu()->actions();
    ASSERT_EQ(items.size(), qsizetype(expected[m].items.size()));
    for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
      const platform::MenuItem& item = expected[m].items[i];
      const QAction* action = items[qsizetype(i)];
      SCOPED_TRACE(action->text().toStdString());
      // Command id 0 marks a separator, which has no command to look up, so the remaining checks
      // are passed over.
      if (item.nID == 0) {
        EXPECT_TRUE(action->isSeparator());
        continue;
      }
      EXPECT_EQ(action->data().toUInt(), item.nID);
      const resources::CommandInfo* info = resources::FindCommand(item.nID);
      ASSERT_NE(info, nullptr);
      // An action's object name is the command's name, or its number in decimal when the name is
      // empty. The lookups by "open" and "jump" further down depend on this.
      EXPECT_EQ(action->objectName().toStdString(),
                info->name.empty() ? std::to_string(item.nID) : std::string(info->name));
      // The shortcut text follows the tab, as menus show it.
      EXPECT_EQ(action->text().toStdU16String(), item.strText);
      EXPECT_EQ(action->isEnabled(), !item.bGrayed);
    }
  }
  // Toolbar: the three buttons, each the menu's own action, with an image.
  ASSERT_NE(window.ToolBar(), nullptr);
  std::vector<UINT> buttons;
  for (QAction* a : window.ToolBar()->actions()) {
    if (a->isSeparator()) continue;
    buttons.push_back(a->data().toUInt());
    // The id goes into the list first and the order is compared after the loop; here each button
    // is checked for an image and a tool tip.
    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    EXPECT_FALSE(a->toolTip().isEmpty());
  }
  EXPECT_EQ(buttons, (std::vector<UINT>{resources::ID_FILE_OPEN, resources::ID_EDIT_FIND,
                                        resources::ID_DOC_SETTINGS}));
  // Compares pointers: the button and the menu item must be one and the same action, so that
  // enabling or triggering one holds for the other.
  EXPECT_EQ(window.ToolBar()->actions().front(), window.findChild<QAction*>("open"));
  EXPECT_EQ(window.ToolBar()->actions().front()->toolTip(), QStringLiteral("開く"));
  // The images of our own, for desktops whose theme has none.
  for (const char* image : {":/tanzaku/open.xpm", ":/tanzaku/find.xpm", ":/tanzaku/properties.xpm"})
    EXPECT_EQ(QPixmap(QString::fromLatin1(image)).size(), QSize(16, 16)) << image;
  EXPECT_FALSE(window.windowIcon().isNull());

  // Triggering an action gives the frame its command.
  window.findChild<QAction*>("jump")->trigger();
  EXPECT_EQ(frame.commands, std::vector<UINT>{resources::ID_JUMP_LINE});

  host->SetCommandBarText(u"12 / 345");
  host->SetWindowTitle(u"本 （12 / 345）");
  EXPECT_EQ(window.PositionLabel()->text(), QStringLiteral("12 / 345"));
  // Longer than the text before it, so the label has to be given more room: it must reach its size
  // hint and still end inside the window.
  host->SetCommandBarText(u"12345 / 67890");
  qttest::Pump();
  EXPECT_GE(window.PositionLabel()->width(), window.PositionLabel()->sizeHint().width())
      << "a longer text has the room";
  EXPECT_LE(window.PositionLabel()->mapTo(&window, QPoint(window.PositionLabel()->width(), 0)).x(),
            window.width());
  EXPECT_TRUE(window.PositionLabel()->alignment() & Qt::AlignRight);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("本 （12 / 345）"));
  EXPECT_NE(window.findChild<QWidget*>("closeBox"), nullptr);
}

TEST_F(QtHostTest, NarrowScreenHasNoToolbarButKeepsMenusAndCloseBox) {
  // The last argument is the screen width the host reports. At 240 RecordingFrame adds no buttons,
  // and the host must then make no toolbar at all, not an empty one.
  Show(200, 160, 240);
  EXPECT_EQ(host->ScreenWidth(), 240);
  EXPECT_EQ(host->Window()->ToolBar(), nullptr);
  EXPECT_TRUE(host->Window()->findChildren<QToolBar*>().isEmpty());
  EXPECT_EQ(host->Window()->menuBar()->actions().size(), qsizetype(resources::MainMenu().size()));
  EXPECT_NE(host->Window()->findChild<QWidget*>("closeBox"), nullptr);
}

TEST_F(QtHostTest, ClosingTheWindowDestroysTheFrameOnceAndTheLoopEndsWithItsCode) {
  Show();
  // Queued, so that the close happens once the message loop is running.
  QTimer::singleShot(0, host->Window(), [&] { host->Window()->close(); });
  // Without an application object nothing ends the loop but a quit message.
  QTimer::singleShot(20, host->Window(), [&] { host->PostQuit(3); });
  // The loop's result is the code given to PostQuit.
  EXPECT_EQ(host->RunMessageLoop(), 3);
  EXPECT_EQ(frame.destroyed, 1);
  // The frame object remains as a member of the fixture, but its window is gone, and the destroy
  // handler has run once.
  EXPECT_FALSE(frame.IsCreated());
  EXPECT_EQ(host->Window(), nullptr) << "no event reaches the windows after the loop";
}

TEST_F(QtHostTest, AnotherCopyIsHeardAndTheWindowComesBack) {
  Show();
  // A pipe plays the part of the channel through which another copy announces itself: a byte
  // written at one end makes the watched end readable.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int heard = 0;
  host->WatchActivation(fds[0], [&] {
    char byte;
    // Reading the byte empties the pipe. Left there, it would keep the descriptor readable and the
    // callback could be run again for the same notice.
    if (::read(fds[0], &byte, 1) == 1) ++heard;
  });
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  for (int i = 0; i < 100 && heard == 0; ++i) qttest::Pump(5);
  EXPECT_EQ(heard, 1);

  host->Window()->showMinimized();
  qttest::Pump();
  host->ActivateMainWindow(true);
  qttest::Pump();
  EXPECT_FALSE(host->Window()->isMinimized());
  EXPECT_TRUE(host->Window()->isVisible());
  // Ends the watch before the descriptors are closed, so the host is not left watching a closed
  // one. The callback also refers to locals of this test.
  host->WatchActivation(-1, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(QtHostTest, ModalWindowsRunPostedPaintsFirstAndDisableTheFrameWhileTheyRun) {
  Show();
  // What a command does before its dialog: the page is to be painted when the message runs.
  View().Invalidate(FALSE);
  View().PostMessage(WM_PAINT);
  // Taken after the paint was posted but before any loop has run it, so that paint is not counted
  // yet.
  const int paintsBefore = View().paints;
  // A count that cannot occur, so a box that never showed is not mistaken for one shown before the
  // first paint.
  int paintsWhenShown = -1;
  bool disabledMeanwhile = false;
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qttest::ModalAnswer answer([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    // Noted while the box is up, to learn what had happened by then. The values are compared after
    // the box has returned.
    paintsWhenShown = View().paints;
    disabledMeanwhile = !frame.IsWindowEnabled();
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  // Blocks until the answer above accepts the box, so the frame's state during the call can be
  // seen only from inside that answer.
  EXPECT_EQ(platform::MessageBox(u"Can't Create Bitmap", u"Error",
                                 platform::MB_OK | platform::MB_ICONINFORMATION),
            platform::IDOK);
  EXPECT_TRUE(answer.Answered());
  // One more paint exactly: the posted one ran before the box showed, and ran once.
  EXPECT_EQ(paintsWhenShown, paintsBefore + 1);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(frame.IsWindowEnabled());
  EXPECT_EQ(caption, QStringLiteral("Error"));
  EXPECT_EQ(text, QStringLiteral("Can't Create Bitmap"));
  EXPECT_EQ(icon, QMessageBox::Information);
}

// The list of keys comes as "key<TAB>meaning" lines; the box lays them out as two columns,
// whatever the texts hold.
TEST_F(QtHostTest, TabbedLinesAreShownAsATableOfTwoColumns) {
  Show();
  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  qttest::ModalAnswer answer([&](QWidget& modal) {
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
      shown = box->text();
      format = box->textFormat();
    }
    modal.close();
  });
  platform::MessageBox(u"Ctrl+P\t文書設定\nCtrl+<\tA & B <b>\n一行だけ\n右クリック\t目次", u"キー操作");
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(format, Qt::RichText);
  QTextDocument document;
  document.setHtml(shown);
  QTextTable* table = nullptr;
  for (QTextFrame* frame : document.rootFrame()->childFrames())
    if (auto* t = qobject_cast<QTextTable*>(frame)) table = t;
  ASSERT_NE(table, nullptr) << shown.toStdString();
  ASSERT_EQ(table->columns(), 2);
  std::vector<std::vector<QString>> cells;
  for (int r = 0; r < table->rows(); ++r) {
    std::vector<QString> row;
    for (int c = 0; c < 2; ++c) {
      const QTextTableCell cell = table->cellAt(r, c);
      if (cell.column() != c) continue;  // the second half of a spanning cell
      QTextCursor cursor = cell.firstCursorPosition();
      cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      // The cells do not wrap: their spaces read back as no-break spaces.
      row.push_back(cursor.selectedText().replace(QChar::Nbsp, u' '));
    }
    cells.push_back(row);
  }
  EXPECT_EQ(cells, (std::vector<std::vector<QString>>{
                       {QStringLiteral("Ctrl+P"), QStringLiteral("文書設定")},
                       {QStringLiteral("Ctrl+<"), QStringLiteral("A & B <b>")},
                       {QStringLiteral("一行だけ")},
                       {QStringLiteral("右クリック"), QStringLiteral("目次")}}));
}

// A close signal during nested modal runs ends them as Cancel, innermost first and each once the
// code under it has run on; a box opened meanwhile does not wait for anyone. The signal is
// handled after them, from the message loop, with the frame enabled again.
TEST_F(QtHostTest, ACloseSignalEndsTheModalRunsThenReachesTheFrame) {
  Show();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::string> steps;
  host->WatchCloseSignals(fds[0], [&] {
    char byte;
    if (::read(fds[0], &byte, 1) != 1) return;
    steps.push_back(frame.IsWindowEnabled() ? "signal" : "signal under a modal window");
    host->PostQuit(0);
  });
  qttest::ModalAnswer outer([&](QWidget&) {
    qttest::ModalAnswer inner([&](QWidget&) { ASSERT_EQ(::write(fds[1], "x", 1), 1); });
    platform::MessageBox(u"inner", u"", platform::MB_OK);
    steps.push_back("inner");
    platform::MessageBox(u"after", u"", platform::MB_OK);
    steps.push_back("after");
  });
  QTimer::singleShot(0, host->Window(), [&] {
    platform::MessageBox(u"outer", u"", platform::MB_OK);
    steps.push_back("outer");
  });
  qttest::ModalWatchdog watchdog(10000, [&] { host->PostQuit(1); });
  EXPECT_EQ(host->RunMessageLoop(), 0);
  EXPECT_FALSE(watchdog.Fired()) << "a window stayed open";
  EXPECT_EQ(steps, (std::vector<std::string>{"inner", "after", "outer", "signal"}));
  host->WatchCloseSignals(-1, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

// Run again with QT_SCALE_FACTOR=2: the page is then twice as many device pixels as logical ones.
TEST_F(QtHostTest, DevicePixelsAtAnyScale) {
  Show(180, 120);
  const qreal dpr = Page().devicePixelRatioF();
  // The framebuffer has the page's logical size times the ratio, rounded: at a ratio of 2 a page
  // 180 wide gives 360 pixels.
  EXPECT_EQ(View().Framebuffer().Width(), int(std::lround(Page().width() * dpr)));
  EXPECT_EQ(View().Framebuffer().Height(), int(std::lround(Page().height() * dpr)));
  const QImage shown = qttest::Grab(Page());
  EXPECT_EQ(qttest::Difference(shown, View().Framebuffer()), "") << "dpr " << dpr;
  QTest::mouseClick(&Page(), Qt::LeftButton, Qt::NoModifier, QPoint(33, 17));
  ASSERT_EQ(View().downs.size(), 1u);
  // Cut and not rounded, unlike the sizes: at a ratio of 1.5 the position 33 becomes 49, from
  // 49.5.
  EXPECT_EQ(View().downs[0].x, int(33 * dpr));
  EXPECT_EQ(View().downs[0].y, int(17 * dpr));
}

}  // namespace

namespace {

TEST(QtTranslationsTest, QtsOwnTextsFollowTheLocale) {
  qttest::Application();
  // translate() gives the source text back when no installed translator knows it, so "Cancel" is
  // also the answer with none installed.
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  {
    qthost::QtTranslations translations;
    // A false result means the Japanese catalogue could not be loaded, which depends on the
    // machine, so the test is skipped and not failed.
    if (!translations.Install(QLocale(QLocale::Japanese, QLocale::Japan)))
      GTEST_SKIP() << "Qt's Japanese translations are not installed";
    EXPECT_EQ(cancel(), QStringLiteral("キャンセル"));
    // Another locale takes the place of the first.
    translations.Install(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    // Back to Japanese before the object goes. With English in place the final check would read
    // "Cancel" whether or not the destructor removed anything.
    translations.Install(QLocale(QLocale::Japanese, QLocale::Japan));
  }
  EXPECT_EQ(cancel(), QStringLiteral("Cancel")) << "removed with the object";
}

}  // namespace
