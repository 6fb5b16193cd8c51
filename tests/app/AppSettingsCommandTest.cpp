/*
 * Tests the settings command from its dialogs down to the store, the frame and the page drawn.
 * Many tests use a frame with a logging view over a fresh store file: Run queues scripted dialog
 * answers, runs the command and checks that the answers were used up and the page made again; the
 * test then compares the stored values and the frame's fields. Others start the whole program on a
 * small book and look at its page from a hook while the frame still exists. One test works the
 * colour dialog by itself.
 */
#include "ViewAccess.h"
#include "app/AppSettingsCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "TestSupport.h"
#include "app/MainFrame.h"
#include "dialogs/AppSettingsDlg.h"
#include "dialogs/ColorSettingsDlg.h"
#include "document/DisplaySettings.h"
#include "document/SettingsStore.h"
#include "host/headless/HeadlessHost.h"
#include "layout/Notation.h"
#include "platform/RecordingSurface.h"
#include "platform/Registry.h"
#include "resources/DialogTemplates.h"
#include "views/MakimonoViewBase.h"

namespace {

namespace res = resources;
using platform::RGB;

// Logs the calls the command makes into the page view; Relayout begins with CreateFonts.
class SpyView : public CMakimonoViewBase {
 public:
  void RecreateBackBuffer() override { calls.push_back("RecreateBackBuffer"); }
  int CreateFonts() override {
    calls.push_back("Relayout");
    return 0;
  }
  std::vector<std::string> calls;
};

// Equality takes in the type as well as the name and bytes, so a number stored as a string does
// not pass for the same value.
struct StoredValue {
  std::u16string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

// Every value of the application key, in the store's enumeration (creation) order.
std::vector<StoredValue> StoredValues() {
  std::vector<StoredValue> values;
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return values;
  std::u16string name;
  for (std::uint32_t i = 0; key->EnumValue(i, &name, UINT32_MAX); ++i) {
    StoredValue value{name, 0, std::vector<std::uint8_t>(4096)};
    // The size goes in as the room in the buffer and comes back as the value's length. Cutting the
    // buffer to it leaves just the stored bytes to compare.
    std::uint32_t size = std::uint32_t(value.bytes.size());
    EXPECT_TRUE(key->QueryValue(name, value.bytes.data(), &size, &value.type));
    value.bytes.resize(size);
    values.push_back(std::move(value));
  }
  return values;
}

// The bytes a REG_SZ value holds: each UTF-16 unit low byte first, then a two-byte terminator.
// "AB" becomes 41 00 42 00 00 00.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t ch : text) {
    bytes.push_back(std::uint8_t(ch));
    bytes.push_back(std::uint8_t(ch >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Writes past the dialogs, for values the command itself would not write. A failed ASSERT leaves
// this helper only, not the test that called it.
void Store(std::u16string_view name, std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetValue(name, type, bytes.data(), std::uint32_t(bytes.size())));
}

void StoreString(std::u16string_view name, std::u16string_view text) {
  Store(name, platform::REG_SZ, Utf16Bytes(text));
}

// The frame and a page view that logs, over a fresh store; dialogs answered as a script does.
class AppSettingsCommandTest : public testing::Test {
 protected:
  // The host and the template finder come first because the frame and its view are made, and
  // dialogs later opened, with them in place.
  void SetUp() override {
    platform::SetHost(&host);
    platform::SetAppName(u"Tanzaku");
    platform::SetDialogTemplateFinder(&resources::FindDialogTemplate);
    ASSERT_TRUE(platform::Registry::Open(dir.File("registry.sqlite3").string()));
    ASSERT_TRUE(frame.CreateView(std::make_unique<SpyView>(), nullptr));
    // Making the view may log calls and post messages of its own. Both are cleared away, so that
    // what a test sees later comes from the command.
    View().calls.clear();
    platform::DispatchPostedMessages();
  }
  // The host set in SetUp is a member of this fixture, so the global pointer to it must be taken
  // back before the fixture is destroyed.
  void TearDown() override {
    platform::Registry::Close();
    platform::SetDialogTemplateFinder(nullptr);
    platform::SetHost(nullptr);
  }
  // The cast holds because SetUp gave the frame a SpyView; a test that put in another view could
  // not use this.
  SpyView& View() { return *static_cast<SpyView*>(frame.GetActiveView()); }

  // Runs the command with the answers of these `dialog` lines; fails on a script error.
  void Run(std::initializer_list<std::string> lines) {
    // Answers are used in the order queued: the first is for the settings dialog, the second for
    // the colour dialog that pressing 1031 opens.
    for (const auto& line : lines) {
      std::string error;
      auto answer = headless::ParseDialogAnswer(line, &error);
      ASSERT_TRUE(answer) << line << ": " << error;
      host.Dialogs().Push(std::move(*answer));
    }
    View().calls.clear();
    RunAppSettingsCommand(frame);
    EXPECT_EQ(host.Dialogs().TakeError(), "");
    // An answer left over means a dialog the test counted on never opened.
    EXPECT_EQ(host.Dialogs().Pending(), 0u);
    // OK and Cancel alike: the page is made again with what the frame now holds.
    EXPECT_EQ(View().calls, (std::vector<std::string>{"RecreateBackBuffer", "Relayout"}));
  }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    // Taking the messages also empties the host's list, so a later call sees only what came since.
    for (auto& m : host.TakeMessages()) {
      EXPECT_EQ(m.caption, u"Tanzaku");
      texts.push_back(m.text);
    }
    return texts;
  }

  // Members are destroyed in reverse order: the frame goes first, then the host it talks to, and
  // last the directory that holds the store file.
  testsupport::TempDir dir;
  headless::HeadlessHost host;
  CMainFrame frame;
};

TEST_F(AppSettingsCommandTest, OkWritesEveryValueInOrderWithTheirTypes) {
  Run({"ok 1013=\"ed %f -n%l\" 1016=1 1038=1 1064=12 1065=1 1031=press",
       "ok 1035=255 1043=1 1049=128"});
  // OK writes all thirteen values, also those whose controls the answers never touch, and the
  // vectors compare in order. Colours are numbers with red in the lowest byte: RGB(255, 1, 0) is
  // FF 01 00 00. The other settings are strings, so a margin of 12 is the two characters '1' and
  // '2' with a terminator.
  const std::vector<StoredValue> expected = {
      {u"EditorCommand", platform::REG_SZ, Utf16Bytes(u"ed %f -n%l")},
      {u"BootResume", platform::REG_SZ, {'1', 0, 0, 0}},
      {u"AntiAlias", platform::REG_SZ, {'0', 0, 0, 0}},
      {u"Overlap", platform::REG_SZ, {'1', 0, 0, 0}},
      {u"ForeColor", platform::REG_DWORD, {0xFF, 0x01, 0x00, 0x00}},
      {u"BackColor", platform::REG_DWORD, {0xFF, 0x80, 0xFF, 0x00}},
      {u"FollowPalette", platform::REG_SZ, {'0', 0, 0, 0}},
      {u"PageMargin", platform::REG_SZ, {'1', 0, '2', 0, 0, 0}},
      {u"AutoTateChuYoko", platform::REG_SZ, {'1', 0, 0, 0}},
      {u"MaxLineChars", platform::REG_SZ, {'0', 0, 0, 0}},
      {u"TwoPageSpread", platform::REG_SZ, {'0', 0, 0, 0}},
      {u"PositionDisplay", platform::REG_SZ, {'0', 0, 0, 0}},
      {u"ProgressLine", platform::REG_SZ, {'0', 0, 0, 0}},
  };
  EXPECT_EQ(StoredValues(), expected);
  EXPECT_EQ(frame.m_strEditorCommand, u"ed %f -n%l");
  EXPECT_EQ(frame.m_bBootResume, TRUE);
  EXPECT_EQ(frame.m_bAntiAlias, FALSE);
  EXPECT_EQ(frame.m_nOverlap, 1);
  EXPECT_EQ(frame.m_nPageMargin, 12);
  EXPECT_EQ(frame.m_bAutoTateChuYoko, TRUE);
  EXPECT_EQ(frame.m_clrFore, RGB(255, 1, 0));
  EXPECT_EQ(frame.m_clrBack, RGB(255, 128, 255));
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(platform::DispatchPostedMessages()) << "a paint was posted to the page view";

  // Unchecking and a cancelled colour dialog: the colours stay, the flags go off.
  Run({"ok 1016=0 1038=0 1031=press", "cancel 1035=7 1048=7"});
  // The indexes follow the order of `expected`: 1 is BootResume, 3 is Overlap, 4 and 5 are the
  // colours. The size is asserted first so that they stay in range, and still being 13 shows that
  // a second OK replaces values rather than adding any.
  const auto values = StoredValues();
  ASSERT_EQ(values.size(), 13u);
  EXPECT_EQ(values[1].bytes, (std::vector<std::uint8_t>{'0', 0, 0, 0}));
  EXPECT_EQ(values[3].bytes, (std::vector<std::uint8_t>{'0', 0, 0, 0}));
  EXPECT_EQ(values[4], expected[4]);
  EXPECT_EQ(values[5], expected[5]);
  EXPECT_EQ(frame.m_nOverlap, 0);
}

// Absent and empty are two different states of the stored template: the first asks for a default,
// the second is the user's choice.
TEST_F(AppSettingsCommandTest, WithoutAStoredTemplateTheDefaultIsShownAndStored) {
  // The default is the editor found on PATH.
  testsupport::MakeStubPrograms(dir.File("bin"), {"kate", "emacsclient"});
  // PATH holds nothing but the two stubs until the test ends, so the result does not depend on the
  // machine's editors. With both to be found, kate is the one taken.
  const testsupport::ScopedEnv path("PATH", dir.File("bin").string());
  Run({"ok"});
  EXPECT_EQ(frame.m_strEditorCommand, u"kate --line %l %f");
  EXPECT_EQ(StoredValues().front(),
            (StoredValue{u"EditorCommand", platform::REG_SZ, Utf16Bytes(u"kate --line %l %f")}));
  // An empty template that is stored is a template: it stays empty.
  StoreString(u"EditorCommand", u"");
  // The stubs are still on PATH here, so an empty result cannot come from finding no editor.
  Run({"ok"});
  EXPECT_EQ(frame.m_strEditorCommand, u"");
}

TEST_F(AppSettingsCommandTest, PresetsSetTheSixSlidersAndOkStoresThemAsColours) {
  // The four bytes of a stored colour, lowest first: RGB(91, 70, 54) gives 5B 46 36 00.
  const auto colourBytes = [](platform::COLORREF c) {
    return std::vector<std::uint8_t>{std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16),
                                     0};
  };
  // The cases share one store, so each colour dialog starts from what the case before left. The
  // items of an answer act from left to right, which is why a preset and a slider give different
  // results in the two orders: sepia and then red 7 gives (7, 70, 54), while red 7 and then the
  // dark preset gives plain (220, 220, 220).
  const struct {
    const char* answer;  // the colour dialog's
    platform::COLORREF fore, back;
  } cases[] = {
      {"ok 1062=press", RGB(220, 220, 220), RGB(30, 30, 30)},
      {"ok 1061=press", RGB(91, 70, 54), RGB(244, 236, 216)},
      {"ok 1062=press 1060=press", RGB(0, 0, 0), RGB(255, 255, 255)},
      // A slider moved after a preset keeps the rest of it.
      {"ok 1061=press 1035=7", RGB(7, 70, 54), RGB(244, 236, 216)},
      // A preset after a slider replaces it.
      {"ok 1035=7 1050=9 1062=press", RGB(220, 220, 220), RGB(30, 30, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Run({"ok 1031=press", c.answer});
    EXPECT_EQ(frame.m_clrFore, c.fore);
    EXPECT_EQ(frame.m_clrBack, c.back);
    const auto values = StoredValues();
    ASSERT_EQ(values.size(), 13u);
    EXPECT_EQ(values[4], (StoredValue{u"ForeColor", platform::REG_DWORD, colourBytes(c.fore)}));
    EXPECT_EQ(values[5], (StoredValue{u"BackColor", platform::REG_DWORD, colourBytes(c.back)}));
  }
  // A preset in a cancelled colour dialog changes nothing.
  Run({"ok 1031=press", "cancel 1062=press"});
  // The last case of the table stored the dark preset, hence 30, 30, 30.
  EXPECT_EQ(frame.m_clrBack, RGB(30, 30, 30));
  Run({"ok 1031=press", "cancel 1060=press"});
  // White was pressed this time, unlike the dark colours stored, so a cancelled preset that got
  // through would show here. The store is read directly, not the frame's copy.
  EXPECT_EQ(settings::ReadColour(settings::kBackColor), RGB(30, 30, 30));
}

TEST_F(AppSettingsCommandTest, FollowingThePaletteIsStoredAndLeavesTheColoursStored) {
  // Sepia is stored first because it is neither the default nor the palette's preset, so the three
  // cannot be mistaken for each other below.
  Run({"ok 1031=press", "ok 1061=press"});
  // On comes before off, so the second pass shows that the user's own colours return once the
  // palette is no longer followed.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    Run({on ? "ok 1063=1" : "ok 1063=0"});
    EXPECT_EQ(frame.m_bFollowPalette, on ? TRUE : FALSE);
    EXPECT_EQ(settings::ReadString(settings::kFollowPalette), on ? u"1" : u"0");
    EXPECT_EQ(settings::ReadColour(settings::kBackColor), RGB(244, 236, 216));
    // The headless host's palette is light: the white preset, or the stored sepia.
    EXPECT_EQ(frame.GetDisplaySettings().clrBack, on ? RGB(255, 255, 255) : RGB(244, 236, 216));
  }
}

// The automatic 縦中横 is off until checked; what is stored is read back at the next start and
// handed to the page.
TEST_F(AppSettingsCommandTest, AutomaticTateChuYokoIsOffUntilCheckedAndIsStored) {
  EXPECT_EQ(frame.m_bAutoTateChuYoko, FALSE);
  EXPECT_FALSE(frame.GetDisplaySettings().bAutoTateChuYoko);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    Run({on ? "ok 1065=1" : "ok 1065=0"});
    EXPECT_EQ(frame.m_bAutoTateChuYoko, on ? TRUE : FALSE);
    EXPECT_EQ(frame.GetDisplaySettings().bAutoTateChuYoko, on);
    EXPECT_EQ(settings::ReadString(settings::kAutoTateChuYoko), on ? u"1" : u"0");
    // A second set of settings, filled from the store by the start-up reader, shows that the value
    // survives a restart and is not just held by the frame.
    settings::AppSettings atStart;
    settings::ReadAppSettingsAtStart(atStart);
    EXPECT_EQ(atStart.m_bAutoTateChuYoko, on ? TRUE : FALSE);
  }
}

TEST_F(AppSettingsCommandTest, CancelStoresNothingAndTheFrameHoldsWhatIsStored) {
  StoreString(u"EditorCommand", u"vi +%l %f");
  // "1x" here and "10" for the overlap both read as 1, as the checks after the cancel show: what
  // follows the first character does not count.
  StoreString(u"BootResume", u"1x");
  StoreString(u"Overlap", u"10");
  // Lowest byte first, so 56 34 12 00 reads back as 0x123456: red 0x56, green 0x34, blue 0x12.
  Store(u"ForeColor", platform::REG_DWORD, {0x56, 0x34, 0x12, 0x00});
  const auto before = StoredValues();
  // The frame is made to disagree with the store, so that the later checks can pass only if the
  // command read the store again.
  frame.m_nOverlap = 0;
  frame.m_clrFore = RGB(0, 0, 0);

  // The colour dialog is confirmed but the settings dialog around it is cancelled. The inner OK
  // must not store or keep anything by itself.
  Run({"cancel 1013=changed 1016=0 1024=1 1031=press", "ok 1035=9 1048=9"});
  EXPECT_EQ(StoredValues(), before);
  EXPECT_TRUE(Messages().empty());
  // Read before the dialog, so the page drawn again after Cancel shows the stored settings.
  EXPECT_EQ(frame.m_strEditorCommand, u"vi +%l %f");
  EXPECT_EQ(frame.m_bBootResume, TRUE);
  EXPECT_EQ(frame.m_bAntiAlias, FALSE);
  EXPECT_EQ(frame.m_nOverlap, 1);
  EXPECT_EQ(frame.m_clrFore, 0x123456u);
  // No background was stored, so this is the default white.
  EXPECT_EQ(frame.m_clrBack, RGB(255, 255, 255));
}

TEST_F(AppSettingsCommandTest, TheRestartMessageOnlyWhenThePageViewChanges) {
  // The stored string is judged by its first character, so "10" counts as 1 and "2x" as 2; an
  // absent value and "3" count as 0. The message is due when the entry chosen differs from that.
  // Changes between 0 and 2 are not in this table: the page view switch test at the end covers
  // them.
  const struct {
    const char16_t* stored;  // nullptr: absent
    const char* checked;     // the page view's entry: 0 direct, 1 anti-aliased, 2 smooth
    bool message;
  } cases[] = {
      {nullptr, "1", true}, {nullptr, "0", false}, {u"1", "0", true},   {u"1", "1", false},
      {u"10", "1", false},  {u"x", "1", true},     {u"2", "2", false},  {u"2", "1", true},
      {u"1", "2", true},    {u"3", "0", false},    {u"2x", "2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.checked) +
                 (c.stored ? " over stored " + platform::Utf16ToUtf8(c.stored) : " over absent"));
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    // The OK of the case before stored its own choice, which would otherwise stand in for an
    // absent value.
    key->DeleteValue(u"AntiAlias");
    if (c.stored) StoreString(u"AntiAlias", c.stored);
    Run({std::string("ok 1024=") + c.checked});
    EXPECT_EQ(
        Messages(),
        c.message
            ? std::vector<
                  std::u16string>{u"アンチエイリアスの設定変更はTanzaku再起動後に有効になります"}
            : std::vector<std::u16string>{});
    // The field holds one of three entries, not just on or off: choosing "2" must give 2, so it
    // must not be squeezed to TRUE.
    EXPECT_EQ(frame.m_bAntiAlias, c.checked[0] - '0');
    EXPECT_EQ(settings::ReadString(settings::kAntiAlias),
              std::u16string(1, char16_t(c.checked[0])));
  }
}

TEST_F(AppSettingsCommandTest, ATemplateOverTheLimitIsRefusedUntilShortened) {
  const std::u16string limit(128, u'e');
  // One character over the limit, and put in the store directly because typing could not get it
  // there.
  StoreString(u"EditorCommand", limit + u"f");
  // The first OK is refused for the 129-character template and the dialog stays open, so the
  // second answer goes to the same dialog. That one shortens the template, while the tick that the
  // first answer gave 1016 is still there and gets stored.
  Run({"ok 1016=1", "ok 1013=\"ed %f\""});
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Please enter no more than 128 characters."});
  EXPECT_EQ(settings::ReadString(settings::kEditorCommand), u"ed %f");
  EXPECT_EQ(frame.m_bBootResume, TRUE) << "the refused OK went on with the next answer";

  // Typing stops at the limit, so what a user types is never refused.
  Run({"ok 1013=\"" + std::string(limit.begin(), limit.end()) + "xyz\""});
  // The answer types 131 characters. The last three are dropped as they are typed, so OK finds
  // exactly 128 and has nothing to refuse.
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(frame.m_strEditorCommand, limit);
}

TEST_F(AppSettingsCommandTest, ColoursAreTheFirstFourBytesWhateverTheirType) {
  // The type is not looked at, only the length: from 4 to 512 bytes the first four make the
  // colour, low byte first. One byte over, 513, is treated like no value at all.
  const struct {
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
    platform::COLORREF fore;
  } cases[] = {
      {platform::REG_DWORD, {0x10, 0x20, 0x30, 0x00}, 0x302010},
      {platform::REG_SZ, Utf16Bytes(u"AB"), 0x00420041},           // "A", "B" as UTF-16 units
      {platform::REG_BINARY, {1, 2, 3, 0, 9, 9, 9, 9}, 0x030201},  // the rest is ignored
      {platform::REG_BINARY, {1, 2}, 0x000000},                    // too short: as absent
      {platform::REG_BINARY, std::vector<std::uint8_t>(513, 7), 0x000000},  // over the buffer
  };
  for (const auto& c : cases) {
    Store(u"ForeColor", c.type, c.bytes);
    Store(u"BackColor", c.type, c.bytes);
    // Cancelling keeps the odd bytes out of the way of the OK path: the frame's colours here come
    // from reading alone.
    Run({"cancel"});
    EXPECT_EQ(frame.m_clrFore, c.fore) << c.bytes.size();
    // An unusable value gives each colour its own default. For the text colour that is the 0 in
    // the table, for the background it is white, so the two differ although their stored bytes are
    // the same.
    EXPECT_EQ(frame.m_clrBack, c.bytes.size() >= 4 && c.bytes.size() <= 512 ? c.fore : 0xFFFFFFu)
        << c.bytes.size();
  }
  // The colour dialog starts from them: confirmed as they are, they come back as numbers.
  Store(u"ForeColor", platform::REG_SZ, Utf16Bytes(u"AB"));
  // 0x00420041 opens as red 65, green 0 and blue 66. Confirming the sliders untouched must give
  // the same colour, now written as a number in place of the string.
  Run({"ok 1031=press", "ok"});
  std::uint8_t bytes[4] = {};
  std::uint32_t size = 4, type = 0;
  ASSERT_TRUE(platform::RegKey::OpenForRead(settings::kAppKey)
                  ->QueryValue(u"ForeColor", bytes, &size, &type));
  EXPECT_EQ(type, std::uint32_t(platform::REG_DWORD));
  EXPECT_EQ(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24), 0x00420041);
}

TEST_F(AppSettingsCommandTest, AStoreThatCannotBeWrittenLosesNothing) {
  StoreString(u"EditorCommand", u"old %f");
  StoreString(u"Overlap", u"0");
  const auto before = StoredValues();
  // From here on the command can neither read nor write the store, though the frame goes on
  // running.
  platform::Registry::Close();

  Run({"ok 1013=\"new %f\" 1016=1 1024=1 1038=1 1031=press", "ok 1035=200 1050=0"});
  // The restart message still comes, because the chosen entry 1 differs from the direct view in
  // use; failing to write adds no message of its own.
  EXPECT_EQ(Messages(), std::vector<std::u16string>{
                            u"アンチエイリアスの設定変更はTanzaku再起動後に有効になります"});
  // The new values hold for the run...
  const auto expectNew = [&] {
    EXPECT_EQ(frame.m_strEditorCommand, u"new %f");
    EXPECT_EQ(frame.m_bBootResume, TRUE);
    EXPECT_EQ(frame.m_bAntiAlias, TRUE);
    EXPECT_EQ(frame.m_nOverlap, 1);
    // The colour dialog began with black on white, so red 200 alone gives (200, 0, 0) and blue 0
    // alone takes white to (255, 255, 0).
    EXPECT_EQ(frame.m_clrFore, RGB(200, 0, 0));
    EXPECT_EQ(frame.m_clrBack, RGB(255, 255, 0));
  };
  expectNew();
  // ...and the dialog shows them again while the store stays unreadable, so confirming it
  // unchanged keeps them rather than falling back to defaults.
  Run({"cancel"});
  expectNew();
  Run({"ok"});
  expectNew();
  // Entry 1 was already held for the run when the dialog was confirmed again, so there is no
  // change to announce.
  EXPECT_TRUE(Messages().empty());

  // Opening the same file again shows what reached the disk: none of the three runs since the
  // close may have left anything.
  ASSERT_TRUE(platform::Registry::Open(dir.File("registry.sqlite3").string()));
  EXPECT_EQ(StoredValues(), before) << "the store keeps what it had";
}

TEST_F(AppSettingsCommandTest, WithoutAStoreTheFirstRunShowsTheDefaults) {
  platform::Registry::Close();
  // PATH names a directory with no editors in it, so the search finds nothing and the template
  // falls back to xdg-open.
  const testsupport::ScopedEnv path("PATH", dir.File("no-editors").string());
  Run({"ok"});
  EXPECT_EQ(frame.m_strEditorCommand, u"xdg-open %f");
  EXPECT_EQ(frame.m_bBootResume, FALSE);
  EXPECT_EQ(frame.m_bAntiAlias, FALSE);
  EXPECT_EQ(frame.m_nOverlap, 0);
  EXPECT_EQ(frame.m_clrFore, RGB(0, 0, 0));
  EXPECT_EQ(frame.m_clrBack, RGB(255, 255, 255));
  EXPECT_TRUE(Messages().empty());
}

// --- The colour dialog on its own, worked as the host works it --------------------------

TEST(ColorSettingsDlgTest, SlidersShowTheColoursAndMoveTheSwatches) {
  // This test has no fixture, so it sets up the host and the templates itself and puts them back
  // at the end.
  headless::HeadlessHost host;
  platform::SetHost(&host);
  platform::SetDialogTemplateFinder(&resources::FindDialogTemplate);
  CColorSettingsDlg dlg;
  dlg.SetColors(RGB(1, 2, 3), RGB(255, 255, 255));
  // Starts the dialog without a loop of its own, so that the test can act as the host: it moves
  // sliders, paints and ends the run step by step.
  ASSERT_TRUE(dlg.BeginModalRun());

  const UINT sliders[] = {res::IDC_FORE_RED, res::IDC_FORE_GREEN, res::IDC_FORE_BLUE,
                          res::IDC_BACK_RED, res::IDC_BACK_GREEN, res::IDC_BACK_BLUE};
  const int positions[] = {1, 2, 3, 255, 255, 255};
  for (int i = 0; i < 6; ++i) {
    int lower = -1, upper = -1;
    dlg.GetRange(sliders[i], &lower, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 255);
    EXPECT_EQ(dlg.GetPos(sliders[i]), positions[i]) << sliders[i];
  }

  // Paints the dialog on a recording surface and returns its solid fills in drawing order, each
  // with its rectangle and colour. The whole list is compared, so an extra fill fails as well.
  const auto swatches = [&] {
    platform::RecordingSurface surface(400, 400);
    dlg.OnPaint(&surface);
    std::vector<std::pair<platform::CRect, platform::COLORREF>> fills;
    for (const auto& r : surface.RecordsOf(platform::DrawRecord::Kind::FillSolidRect))
      fills.push_back({r.rect, r.color});
    return fills;
  };
  const platform::CRect fore = dlg.GetDlgItemRect(res::IDC_FORE_SWATCH);
  const platform::CRect back = dlg.GetDlgItemRect(res::IDC_BACK_SWATCH);
  // The numbers are dialog units, turned into pixels by the dialog itself, so the test does not
  // depend on the font's size.
  EXPECT_EQ(fore, dlg.MapDialogRect({105, 22, 18, 20}));
  EXPECT_EQ(back, dlg.MapDialogRect({105, 63, 18, 20}));
  using Fills = std::vector<std::pair<platform::CRect, platform::COLORREF>>;
  EXPECT_EQ(swatches(), (Fills{{fore, RGB(1, 2, 3)}, {back, RGB(255, 255, 255)}}));

  // Clears the state left by opening the dialog. Without this the checks below could not tell that
  // the slider asked for the repaint.
  dlg.Validate();
  dlg.UserSetPos(res::IDC_FORE_GREEN, 200);
  EXPECT_TRUE(dlg.IsInvalid());
  EXPECT_TRUE(dlg.EraseRequested());
  dlg.UserSetPos(res::IDC_BACK_BLUE, 0);
  // Each slider changes one part of one colour: green 200 turns (1, 2, 3) into (1, 200, 3), and
  // blue 0 turns white into (255, 255, 0).
  EXPECT_EQ(swatches(), (Fills{{fore, RGB(1, 200, 3)}, {back, RGB(255, 255, 0)}}));

  dlg.OnOK();
  EXPECT_EQ(dlg.EndModalRun(), platform::IDOK);
  EXPECT_EQ(dlg.GetForeColor(), RGB(1, 200, 3));
  EXPECT_EQ(dlg.GetBackColor(), RGB(255, 255, 0));
  platform::SetDialogTemplateFinder(nullptr);
  platform::SetHost(nullptr);
}

// --- The whole program --------------------------------------------------------------------

class AppSettingsInTheProgramTest : public testsupport::AppFixture {};

TEST_F(AppSettingsInTheProgramTest, OverlapAndColoursApplyAtOnce) {
  const std::string book = Book("book.txt", std::string(4000, 'a') + "\n");
  CMakimonoViewBase* view = nullptr;
  // The -1 values stay if the hook never runs, so the checks after Run fail instead of passing by
  // chance.
  int overlap = -1;
  int topAfterTurn = -1;
  // The hook sees the frame and the view while they exist. What the later checks need is copied
  // into plain numbers, and `view` is not used after Run.
  onLoopEnd = [&] {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd);
    ASSERT_TRUE(frame);
    view = frame->GetPageView();
    std::string error;
    host.Dialogs().Push(*headless::ParseDialogAnswer("ok 1038=1 1031=press", &error));
    host.Dialogs().Push(*headless::ParseDialogAnswer("ok 1035=255", &error));
    RunAppSettingsCommand(*frame);
    overlap = view->GetDisplaySettings().nOverlap;
    topAfterTurn = view->NextPageTop(0);
    EXPECT_EQ(view->GetDisplaySettings().clrFore, RGB(255, 0, 0));
  };
  EXPECT_EQ(Run("", book), 0);
  EXPECT_EQ(overlap, 1);
  EXPECT_GT(topAfterTurn, 0);
  EXPECT_FALSE(host.Dialogs().HasError());
  EXPECT_EQ(settings::ReadString(settings::kOverlap), u"1");
  EXPECT_EQ(settings::ReadColour(settings::kForeColor), RGB(255, 0, 0));
}

// Checking the automatic 縦中横 lays a vertical type-3 page out again, its two-digit number now
// upright.
TEST_F(AppSettingsInTheProgramTest, AutomaticTateChuYokoLaysThePageOutAgain) {
  // Both 12 and 123 stand in the text, yet one upright run is expected in the end: a number of
  // three digits is not taken.
  const std::string book = Book("book.txt", "第12章と123\n\n底本：本\n入力：人\n");
  const auto uprightRuns = [](const CMakimonoViewBase& v) {
    return static_cast<int>(v.AozoraData().uprightDigits.size());
  };
  int before = -1;
  int after = -1;
  onLoopEnd = [&] {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd);
    ASSERT_TRUE(frame);
    CMakimonoViewBase* view = frame->GetPageView();
    // The upright runs counted here are part of the annotated notation's data, so the test means
    // nothing if the book was opened in another one.
    ASSERT_EQ(view->Settings().m_nDocType, notation::kAozoraAnnotated);
    Fields(*view).m_nLayout = 3;
    // The layout number is set straight into the view's field, which lays nothing out. The count
    // before the command has to come from the vertical page.
    view->Relayout();
    before = uprightRuns(*view);
    std::string error;
    host.Dialogs().Push(*headless::ParseDialogAnswer("ok 1065=1", &error));
    RunAppSettingsCommand(*frame);
    after = uprightRuns(*view);
  };
  EXPECT_EQ(Run("", book), 0);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(host.Dialogs().HasError());
}

}  // namespace

namespace {

// The first confirmation stores `before`; the second fails on its third write.
TEST_F(AppSettingsCommandTest, AWriteThatFailsMidwayKeepsEveryOldValue) {
  Run({"ok 1013=\"old %f\" 1016=1 1038=1 1031=press", "ok 1035=10 1043=20 1049=30"});
  const std::vector<StoredValue> before = StoredValues();
  ASSERT_EQ(before.size(), 13u);

  // In the order the command writes, the third value is AntiAlias, so EditorCommand and BootResume
  // have already been written when the failure comes and must be undone.
  platform::Registry::FailWriteForTesting(3);
  // The failed write may report itself on stderr. The text is caught and dropped to keep the
  // test's output readable.
  testing::internal::CaptureStderr();
  Run({"ok 1013=\"new %f\" 1016=0 1024=1 1038=0 1031=press", "ok 1035=200 1043=100 1049=50"});
  testing::internal::GetCapturedStderr();
  // The setting belongs to the whole process and would reach the tests that follow if it were not
  // turned off.
  platform::Registry::FailWriteForTesting(0);

  EXPECT_EQ(StoredValues(), before);
  // The run goes on with what the user confirmed.
  EXPECT_EQ(frame.m_strEditorCommand, u"new %f");
  EXPECT_EQ(frame.m_nOverlap, 0);
}

// --- Colours that cannot be read ----------------------------------------------------------------

class UnreadableColoursTest : public testsupport::AppFixture {
 protected:
  static void StoreColours(platform::COLORREF fore, platform::COLORREF back) {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(settings::WriteColour(*key, settings::kForeColor, fore));
    ASSERT_TRUE(settings::WriteColour(*key, settings::kBackColor, back));
  }
  // The contrast between the darkest and the lightest pixel of the page view.
  static double PageContrast(const CMakimonoViewBase& view) {
    const platform::FrameImage& image = view.Framebuffer();
    std::uint32_t darkest = 0xFFFFFF;
    std::uint32_t lightest = 0;
    double low = 2;
    double high = -1;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        // The top byte is masked off so that only the colour counts. Each pixel's contrast with
        // black then ranks it by lightness, which finds the two extremes in one pass.
        const std::uint32_t p = image.Row(y)[x] & 0xFFFFFF;
        const double level = ContrastRatio(p, 0);
        if (level < low) low = level, darkest = p;
        if (level > high) high = level, lightest = p;
      }
    }
    return ContrastRatio(darkest, lightest);
  }
};

TEST_F(UnreadableColoursTest, ThePageIsBlackOnWhiteAndSaysSoOnce) {
  const std::string book = Book("book.txt", "あいうえお、かきくけこ。\n");
  // Equal colours, two close greys, light text on a light page and blue on blue: the last shows
  // that it is the contrast that counts, not whether the colours differ. Both kinds of drawing are
  // covered by the AntiAlias column.
  const struct {
    const char16_t* antiAlias;
    platform::COLORREF fore, back;
  } cases[] = {
      {u"0", RGB(90, 90, 90), RGB(90, 90, 90)},
      {u"1", RGB(90, 90, 90), RGB(90, 90, 90)},
      {u"0", RGB(120, 120, 120), RGB(150, 150, 150)},
      {u"1", RGB(255, 255, 255), RGB(230, 230, 230)},
      {u"0", RGB(0, 0, 255), RGB(0, 0, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "AntiAlias " << platform::Utf16ToUtf8(c.antiAlias)
                                    << " fore " << c.fore << " back " << c.back);
    // Makes sure the case is one that should be refused; with a readable pair the checks below
    // would be about something else.
    ASSERT_LT(ContrastRatio(c.fore, c.back), kMinReadableContrast);
    StoreColours(c.fore, c.back);
    {
      // The braces end the key's life before Run starts the program, which reads these values at
      // its start.
      auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
      settings::WriteString(*key, settings::kAntiAlias.name, c.antiAlias);
    }
    double contrast = 0;
    DisplaySettings inForce;
    onLoopEnd = [&] {
      auto* frame = dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd);
      ASSERT_TRUE(frame);
      // Cancelling the dialog draws the page again: no second message.
      std::string error;
      host.Dialogs().Push(*headless::ParseDialogAnswer("cancel", &error));
      RunAppSettingsCommand(*frame);
      // The repaint after the dialog is only posted. It has to be carried out before the pixels
      // are read, or they would show the page as it was earlier.
      platform::DispatchPostedMessages();
      contrast = PageContrast(*frame->GetPageView());
      inForce = frame->GetPageView()->GetDisplaySettings();
    };
    ASSERT_EQ(Run("key Space\n", book), 0);
    EXPECT_EQ(inForce.clrFore, RGB(0, 0, 0));
    EXPECT_EQ(inForce.clrBack, RGB(255, 255, 255));
    EXPECT_GT(contrast, 10.0) << "the page shows text that can be read";
    const auto messages = host.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    // Looks just for the name of the settings the user should go to, so the rest of the wording
    // can change.
    EXPECT_NE(messages[0].text.find(u"「Tanzaku設定」"), std::u16string::npos);
    // The stored colours are the user's to change.
    EXPECT_EQ(settings::ReadColour(settings::kForeColor), c.fore);
    EXPECT_EQ(settings::ReadColour(settings::kBackColor), c.back);
  }
}

TEST_F(UnreadableColoursTest, ColoursConfirmedInTheDialogAreCheckedToo) {
  const std::string book = Book("book.txt", "あいうえお\n");
  // An impossible count, so that a hook that never ran cannot look like a start without messages.
  std::size_t messagesAfterStart = 99;
  DisplaySettings inForce;
  onLoopEnd = [&] {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd);
    ASSERT_TRUE(frame);
    // Taking the messages here separates those of the start from those of the command, which are
    // counted after Run.
    messagesAfterStart = host.TakeMessages().size();
    std::string error;
    // Black text on black.
    host.Dialogs().Push(*headless::ParseDialogAnswer("ok 1031=press", &error));
    host.Dialogs().Push(*headless::ParseDialogAnswer("ok 1048=0 1049=0 1050=0", &error));
    RunAppSettingsCommand(*frame);
    inForce = frame->GetPageView()->GetDisplaySettings();
  };
  ASSERT_EQ(Run("", book), 0);
  EXPECT_EQ(messagesAfterStart, 0u);
  // The user's choice is stored as confirmed. It is only the page that is drawn with other
  // colours.
  EXPECT_EQ(settings::ReadColour(settings::kBackColor), RGB(0, 0, 0));
  EXPECT_EQ(inForce.clrBack, RGB(255, 255, 255));
  const auto messages = host.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find(u"「Tanzaku設定」"), std::u16string::npos);
}

}  // namespace

namespace {

using PageViewSwitchTest = testsupport::AppFixture;

// The colours a page view's window shows.
std::size_t ShownColours(const CMakimonoViewBase& view) {
  const platform::FrameImage& image = view.Framebuffer();
  // The pixels are walked as one block of width times height. The width is widened before
  // multiplying, so the product is not worked out as an int.
  std::set<std::uint32_t> colours(image.Pixels(),
                                  image.Pixels() + std::size_t(image.Width()) * image.Height());
  return colours.size();
}

// Between the direct and the smooth view the dialog's OK turns the page there and then, with no
// restart; the anti-aliased view, another class, still waits for the next start and says so.
TEST_F(PageViewSwitchTest, DirectAndSmoothSwitchAtOnceTheAntiAliasedViewAtTheNextStart) {
  const std::string book = Book("book.txt", "あいうえお、かきくけこ。漢字の本文です。\n");
  // Each step starts from the one before. Choosing "1" announces a restart and leaves the page as
  // it was, so its glyphs are still the smooth ones of step "2". Going on to "0" takes effect at
  // once and without a message.
  const struct {
    const char* chosen;
    bool restart;
    bool smooth;  // the glyphs shown after the OK
  } steps[] = {{"0", false, false}, {"2", false, true}, {"1", true, true}, {"0", false, false}};
  std::vector<std::string> failures;
  onLoopEnd = [&] {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd);
    ASSERT_TRUE(frame);
    // Drops what the start may have said, so that the count in each step is the command's own.
    host.TakeMessages();
    for (const auto& step : steps) {
      SCOPED_TRACE(step.chosen);
      std::string error;
      host.Dialogs().Push(
          *headless::ParseDialogAnswer(std::string("ok 1024=") + step.chosen, &error));
      RunAppSettingsCommand(*frame);
      platform::DispatchPostedMessages();
      CMakimonoViewBase* view = frame->GetPageView();
      // Paints now what is still waiting to be painted, so that the colours counted below belong
      // to this step.
      view->UpdateWindow();
      EXPECT_EQ(host.TakeMessages().size(), step.restart ? 1u : 0u);
      EXPECT_EQ(settings::ReadString(settings::kAntiAlias), platform::Utf8ToUtf16(step.chosen));
      const platform::LOGFONT* body = view->BodyFonts()[0].GetLogFont();
      ASSERT_NE(body, nullptr);
      // The font tells which kind of glyph was asked for and the pixel count below tells what was
      // drawn. Checking both catches a page whose fonts were made again but which was not
      // repainted.
      EXPECT_EQ(body->lfQuality == platform::ANTIALIASED_QUALITY, step.smooth);
      // Solid glyphs on white: two colours; smooth ones: many greys between.
      if (step.smooth)
        EXPECT_GT(ShownColours(*view), 16u);
      else
        EXPECT_EQ(ShownColours(*view), 2u);
    }
  };
  ASSERT_EQ(Run("", book), 0);  // a fresh store: the smooth view
}

}  // namespace
