/*
 * Checks how a script's one-line answers stand in for a person at a dialog: first the parser
 * alone, then whole dialogs run by the headless host. Answer() parses lines and queues them in the
 * host, and DoModal() takes them from there in order, so they must be queued before the dialog
 * opens. A dialog opened by another takes the next answer in the same queue. Failures to carry out
 * an answer are kept in host.Dialogs() until TakeError(), while message boxes shown by the dialogs
 * gather until Messages() takes them. Control ids appear as plain numbers in the answers because
 * that is how a script writes them.
 */
#include "host/headless/DialogAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/PropDisp.h"
#include "host/headless/DialogAnswers.h"
#include "host/headless/HeadlessHost.h"
#include "platform/DialogControls.h"
#include "platform/PropertySheet.h"
#include "resources/DialogTemplates.h"

namespace {

using headless::DialogAnswer;
using headless::DialogAssignment;
using Action = DialogAssignment::Action;
namespace res = resources;

// The fields are action, control id, page and value. These three helpers fill the fields an action
// does not use with 0 or an empty string, since the parsed answer is compared with them as a
// whole.
DialogAssignment Set(UINT id, std::string value) { return {Action::Set, id, 0, std::move(value)}; }
DialogAssignment Press(UINT id) { return {Action::Press, id, 0, ""}; }
DialogAssignment Page(int page) { return {Action::Page, 0, page, ""}; }

// Spaces and tabs separate the words. Quotes count only where the value begins with one, so a"b
// keeps its quote as it is. Quoting also turns the word press into plain text: 1031=press is a
// click, while 1004="press" types five letters. Assignments keep the order in which they were
// written.
TEST(ParseDialogAnswerTest, Accepts) {
  const std::pair<std::string, DialogAnswer> cases[] = {
      {"ok", {true, {}}},
      {"cancel", {false, {}}},
      {"  ok \t 1004=abc  ", {true, {Set(1004, "abc")}}},
      {"ok 1004=検索", {true, {Set(1004, "検索")}}},
      {"ok 1004=\"a  b\" 1016=1", {true, {Set(1004, "a  b"), Set(1016, "1")}}},
      {R"(ok 1013="\"\\Storage Card\\PWZ\\WZEDITOR.EXE\" %f /j%l")",
       {true, {Set(1013, R"("\Storage Card\PWZ\WZEDITOR.EXE" %f /j%l)")}}},
      {"ok 1004= 1005=\"\"", {true, {Set(1004, ""), Set(1005, "")}}},
      {"ok 1004=a\"b", {true, {Set(1004, "a\"b")}}},
      {"ok 1031=press 1004=\"press\"", {true, {Press(1031), Set(1004, "press")}}},
      {"cancel page=1 1000=12 page=0", {false, {Page(1), Set(1000, "12"), Page(0)}}},
      {"ok 0=1 65535=2", {true, {Set(0, "1"), Set(65535, "2")}}},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    const auto answer = headless::ParseDialogAnswer(text, &error);
    // Must stop the test here, as the next line dereferences the answer.
    ASSERT_TRUE(answer.has_value()) << text << ": " << error;
    EXPECT_EQ(*answer, expected) << text;
  }
}

// The exact wording is compared, because it is all a script's writer gets to see. In "ok 1004 =a"
// the blank ends the word, so the complaint is about 1004 alone. In "abc\" the backslash makes the
// last quote part of the text, which leaves the value unterminated. A page number may not be
// quoted, although the message shows it without its quotes.
TEST(ParseDialogAnswerTest, RefusesWithAReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "dialog needs ok or cancel"},
      {"   ", "dialog needs ok or cancel"},
      {"yes", "dialog needs ok or cancel, not 'yes'"},
      {"OK", "dialog needs ok or cancel, not 'OK'"},
      {"1004=a ok", "dialog needs ok or cancel, not '1004=a'"},
      {"ok 1004", "expected ID=VALUE, ID=press or page=N, not '1004'"},
      {"ok 1004 =a", "expected ID=VALUE, ID=press or page=N, not '1004'"},
      {"ok =5", "bad control id '' (a number from 0 to 65535)"},
      {"ok abc=5", "bad control id 'abc' (a number from 0 to 65535)"},
      {"ok -1=5", "bad control id '-1' (a number from 0 to 65535)"},
      {"ok 65536=5", "bad control id '65536' (a number from 0 to 65535)"},
      {"ok 99999999999=5", "bad control id '99999999999' (a number from 0 to 65535)"},
      {"ok 1004=\"abc", "unterminated quote in the value of 1004"},
      {"ok 1004=\"abc\\\"", "unterminated quote in the value of 1004"},
      {"ok 1004=\"a\\nb\"", "unknown escape in the value of 1004 (only \\\" and \\\\)"},
      {"ok 1004=\"a\\", "unknown escape in the value of 1004 (only \\\" and \\\\)"},
      {"ok 1004=\"a\"b", "a blank must follow the closing quote of 1004's value"},
      {"ok page=x", "page needs a page number, not 'x'"},
      {"ok page=-1", "page needs a page number, not '-1'"},
      {"ok page=", "page needs a page number, not ''"},
      {"ok page=\"1\"", "page needs a page number, not '1'"},
      {"ok page=press", "page needs a page number, not 'press'"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(headless::ParseDialogAnswer(text, &error).has_value()) << text;
    EXPECT_EQ(error, message) << text;
  }
}

// --- Dialogs written on the framework as the reader writes its own -----------------------

class JumpDlg : public CDialog {
 public:
  JumpDlg() : CDialog(res::IDD_JUMP) {}
  // Exchanges the edit's text with an int. Text that is no number brings up "Please enter an
  // integer." and keeps the dialog open, which the tests of refused answers rely on.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, res::IDC_JUMP_LINE, m_nLine); }
  int m_nLine = 0;
};

class FindDlg : public CDialog {
 public:
  FindDlg() : CDialog(res::IDD_FIND) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, res::IDC_FIND_TEXT, m_strFind);
    // Has to follow the DDX call for the same field, because a DDV check applies to the control
    // exchanged last. It works in two ways: it limits what can be typed into the edit, and it
    // checks the length when the text is read back.
    DDV_MaxChars(pDX, m_strFind, 40);
  }
  std::u16string m_strFind;
};

class ColorDlg : public CDialog {
 public:
  ColorDlg() : CDialog(res::IDD_COLOR_SETTINGS) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int i = 0; i < 6; ++i) {
      // The range is set before the position so that 255, the start value of the last three
      // channels, lies within it.
      SetRange(kSliders[i], 0, 255);
      SetPos(kSliders[i], m_channel[i]);
    }
    return TRUE;
  }
  // Takes the new position as soon as a slider moves, with no data exchange on OK. The channels
  // therefore hold the moved values even after a cancel, and a caller must look at DoModal()'s
  // result before using them.
  void OnHScroll(UINT nID) override {
    for (int i = 0; i < 6; ++i) {
      if (kSliders[i] == nID) m_channel[i] = GetPos(nID);
    }
    Invalidate(TRUE);
  }
  // Runs parallel to m_channel: index 0 is the red of the foreground in both, and index 3 the red
  // of the background. Reordering one means reordering the other.
  static constexpr UINT kSliders[6] = {res::IDC_FORE_RED, res::IDC_FORE_GREEN, res::IDC_FORE_BLUE,
                                       res::IDC_BACK_RED, res::IDC_BACK_GREEN, res::IDC_BACK_BLUE};
  int m_channel[6] = {0, 0, 0, 255, 255, 255};
};

class AppSettingsDlg : public CDialog {
 public:
  AppSettingsDlg() : CDialog(res::IDD_APP_SETTINGS) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, res::IDC_EDITOR_COMMAND, m_strEditorCommand);
    DDV_MaxChars(pDX, m_strEditorCommand, 128);
    DDX_Check(pDX, res::IDC_BOOT_RESUME, m_bBootResume);
  }
  // Runs the colour dialog inside the click, so DoModal() here returns before the outer answer
  // goes on to its next assignment. The red value is copied back only on OK; the result is kept so
  // that a test can tell how the inner dialog ended.
  BOOL OnCommand(UINT nID, UINT nCode) override {
    if (nID == res::IDC_COLOR_BUTTON && nCode == platform::BN_CLICKED) {
      ColorDlg colors;
      colors.m_channel[0] = m_nForeRed;
      m_nColorResult = colors.DoModal();
      if (m_nColorResult == platform::IDOK) m_nForeRed = colors.m_channel[0];
      return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
  }
  std::u16string m_strEditorCommand;
  int m_bBootResume = 0;
  int m_nForeRed = 0;
  int m_nColorResult = 0;
};

class StaleDlg : public CDialog {
 public:
  StaleDlg() : CDialog(res::IDD_STALE_SETTINGS) {}
  BOOL OnInitDialog() override {
    // The base class runs DoDataExchange, which attaches m_list to its control. The entries can be
    // added only after that.
    CDialog::OnInitDialog();
    m_list.AddString(u"/books/b.txt");
    m_list.AddString(u"/books/a.txt");
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, res::IDC_STALE_LIST, m_list);
  }
  BOOL OnCommand(UINT nID, UINT nCode) override {
    // The headless host turns 1012=press on a list box into this double click. The message box
    // then reports which entry was selected.
    if (nID == res::IDC_STALE_LIST && nCode == platform::LBN_DBLCLK) {
      platform::AfxMessageBox(m_list.GetText(m_list.GetCurSel()));
      return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
  }
  CListBox m_list;
};

class FontPage : public CPropertyPage {
 public:
  FontPage() : CPropertyPage(res::IDD_PROP_FONT) {}
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    m_spinFontSize.SetRange(6, 24);
    // Faces whose name starts with @ are left out, so two of the three remain, and a combo box
    // index of 2 or more is refused.
    for (const char16_t* face : {u"IPAMincho", u"@IPAGothic", u"IPAGothic"}) {
      if (face[0] != u'@') m_comboFace.AddString(face);
    }
    m_comboFace.SelectString(0, m_strFontFace);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    // The combo box and the spin button are attached here, in the exchange that the base
    // OnInitDialog runs, so OnInitDialog can fill them afterwards.
    DDX_Control(pDX, res::IDC_FONT_FACE, m_comboFace);
    DDX_Control(pDX, res::IDC_FONT_SIZE_SPIN, m_spinFontSize);
    DDX_Check(pDX, res::IDC_BOLD, m_bBold);
    DDX_Text(pDX, res::IDC_FONT_SIZE, m_nFontSize);
    DDV_MinMaxInt(pDX, m_nFontSize, 6, 24);
  }
  BOOL OnCommand(UINT nID, UINT nCode) override {
    if (nID == res::IDC_FONT_FACE && nCode == platform::CBN_SELCHANGE) {
      // GetCurSel() is negative when nothing is selected, and there is then no text to fetch.
      if (m_comboFace.GetCurSel() >= 0)
        m_strFontFace = m_comboFace.GetLBText(m_comboFace.GetCurSel());
      return TRUE;
    }
    return CPropertyPage::OnCommand(nID, nCode);
  }
  // Not part of DoDataExchange: the selection handler is what replaces it, so a changed face
  // proves that the handler ran.
  std::u16string m_strFontFace = u"ipag";
  CComboBox m_comboFace;
  CSpinButtonCtrl m_spinFontSize;
  int m_bBold = 0;
  int m_nFontSize = 12;
};

class SettingsSheet : public CPropertySheet {
 public:
  SettingsSheet() : CPropertySheet(u"文書設定") {
    m_pageDisp.m_nLayout = 3;
    m_pageDisp.m_nDocType = 1;
  }
  // The order of the calls gives the numbers used by page=N: 0 is the display page and 1 the font
  // page. The pages are members, so their values can still be read after the sheet has closed.
  int DoModal() override {
    AddPage(&m_pageDisp);
    AddPage(&m_pageFont);
    return CPropertySheet::DoModal();
  }
  CPropDisp m_pageDisp;  // the reader's own display page
  FontPage m_pageFont;   // a fixed face list, whatever fontconfig has
};

// Installs a headless host for each test. The host is a member of the fixture, so TearDown() takes
// the global pointer to it away before it is destroyed.
class DialogAnswerTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(&host);
    platform::SetAppName(u"Tanzaku");
    platform::SetDialogTemplateFinder(&resources::FindDialogTemplate);
  }
  void TearDown() override {
    platform::SetDialogTemplateFinder(nullptr);
    platform::SetHost(nullptr);
  }
  // Queues the answers of these `dialog` lines.
  void Answer(std::initializer_list<std::string> lines) {
    for (const auto& line : lines) {
      std::string error;
      auto answer = headless::ParseDialogAnswer(line, &error);
      // Leaves Answer() alone, not the calling test, which goes on with the lines queued so far.
      ASSERT_TRUE(answer) << line << ": " << error;
      host.Dialogs().Push(std::move(*answer));
    }
  }
  // Takes the messages out of the host, so a second call in a test returns just those shown since
  // the first.
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (auto& m : host.TakeMessages()) texts.push_back(m.text);
    return texts;
  }
  headless::HeadlessHost host;
};

// The cancelled dialog gets its assignment too, but nothing is read back from the controls, so
// m_nLine stays 0 and not 7.
TEST_F(DialogAnswerTest, ConfirmsAndCancels) {
  JumpDlg jump;
  Answer({"ok 1005=42"});
  EXPECT_EQ(jump.DoModal(), platform::IDOK);
  EXPECT_EQ(jump.m_nLine, 42);

  JumpDlg again;
  Answer({"cancel 1005=7"});
  EXPECT_EQ(again.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(again.m_nLine, 0);
  EXPECT_FALSE(host.Dialogs().HasError());
  EXPECT_EQ(host.Dialogs().Pending(), 0u);
}

// One dialog uses up three answers. "abc" is refused, a bare "ok" finds "abc" still in the edit
// and is refused again, and -5 is accepted. When the answers run out after a refusal, the dialog
// is cancelled with an error, since it would otherwise stay open for good.
TEST_F(DialogAnswerTest, RefusedOkTakesTheNextAnswerOnTheSameDialog) {
  JumpDlg jump;
  Answer({"ok 1005=abc", "ok", "ok 1005=-5"});
  EXPECT_EQ(jump.DoModal(), platform::IDOK);
  EXPECT_EQ(jump.m_nLine, -5);
  // The second answer changed nothing, so it was refused again.
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Please enter an integer.",
                                                     u"Please enter an integer."}));

  JumpDlg stuck;
  Answer({"ok 1005=abc"});
  EXPECT_EQ(stuck.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(host.Dialogs().Error(),
            "the dialog \"指定行番号へジャンプ\" stayed open and no answer is left");
}

// An error holds until it is taken: the second dialog is cancelled although an answer was pushed
// for it, and that answer is gone from the queue afterwards. Once the error is taken, the same
// dialog object opens and accepts a new answer.
TEST_F(DialogAnswerTest, NoAnswerWaitingIsAnErrorUntilTaken) {
  JumpDlg jump;
  EXPECT_EQ(jump.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(host.Dialogs().Error(),
            "the dialog \"指定行番号へジャンプ\" opened with no answer waiting");
  // Later dialogs of the same command are not answered with what the script meant for others.
  Answer({"ok 1005=3"});
  JumpDlg next;
  EXPECT_EQ(next.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(next.m_nLine, 0);
  EXPECT_EQ(host.Dialogs().TakeError(),
            "the dialog \"指定行番号へジャンプ\" opened with no answer waiting");
  EXPECT_EQ(host.Dialogs().Pending(), 0u);
  Answer({"ok 1005=3"});
  EXPECT_EQ(next.DoModal(), platform::IDOK);
  EXPECT_EQ(next.m_nLine, 3);
}

// Of the 45 letters typed the edit keeps 40, so the length check on OK finds nothing to refuse and
// no message appears.
TEST_F(DialogAnswerTest, TypingStopsAtTheEditsLimit) {
  FindDlg find;
  Answer({"ok 1004=\"" + std::string(45, 'x') + "\""});
  EXPECT_EQ(find.DoModal(), platform::IDOK);
  EXPECT_EQ(find.m_strFind, std::u16string(40, u'x'));
  EXPECT_TRUE(Messages().empty());

  // A stored text over the limit reaches the dialog whole and is refused until shortened.
  AppSettingsDlg settings;
  settings.m_strEditorCommand = std::u16string(129, u'e');
  Answer({"ok", "ok 1013=\"short %f\""});
  EXPECT_EQ(settings.DoModal(), platform::IDOK);
  EXPECT_EQ(settings.m_strEditorCommand, u"short %f");
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Please enter no more than 128 characters."});
}

// The first answer stops at 1031=press while the colour dialog opens and uses up the second one;
// then 1016=1 is carried out on the outer dialog. Both answers must thus be queued beforehand. A
// cancelling answer still performs its presses, so it needs an answer for the inner dialog as
// well.
TEST_F(DialogAnswerTest, PressOpensANestedDialogThatTakesTheNextAnswer) {
  AppSettingsDlg settings;
  settings.m_nForeRed = 10;
  Answer({R"(ok 1013="\"\\Storage Card\\ed.exe\" %f" 1031=press 1016=1)", "ok 1035=200 1043=0"});
  EXPECT_EQ(settings.DoModal(), platform::IDOK);
  EXPECT_EQ(settings.m_nColorResult, platform::IDOK);
  EXPECT_EQ(settings.m_nForeRed, 200);
  EXPECT_EQ(settings.m_strEditorCommand, u"\"\\Storage Card\\ed.exe\" %f");
  EXPECT_EQ(settings.m_bBootResume, 1);

  AppSettingsDlg again;
  again.m_nForeRed = 10;
  Answer({"cancel 1031=press", "cancel 1035=200"});
  EXPECT_EQ(again.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(again.m_nForeRed, 10) << "the colour dialog was cancelled";
  EXPECT_FALSE(host.Dialogs().HasError());
}

// The slider ends at 255, so 256 is an error and not a clamped value. It cancels the inner dialog
// and then the outer one, whose OK would otherwise confirm a half-finished answer.
TEST_F(DialogAnswerTest, AnErrorInANestedDialogCancelsTheOuterOne) {
  AppSettingsDlg settings;
  Answer({"ok 1031=press 1016=1", "ok 1035=256"});
  EXPECT_EQ(settings.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(settings.m_nColorResult, platform::IDCANCEL);
  EXPECT_EQ(settings.m_bBootResume, 0) << "the outer dialog was not confirmed";
  EXPECT_EQ(host.Dialogs().TakeError(), "slider 1035 takes a position from 0 to 255, not '256'");
}

// Each case must take its error, or the next dialog would be cancelled on account of the old one.
// Button 2 is the cancel button: pressing it with 1016=1 still to come is an error, because that
// assignment has no dialog left.
TEST_F(DialogAnswerTest, AssignmentsThatCannotBeCarriedOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"ok 9999=1", "no control 9999 in the dialog \"Tanzaku設定...\""},
      {"ok 1016=2", "check box 1016 takes 0 or 1, not '2'"},
      {"ok 1016=", "check box 1016 takes 0 or 1, not ''"},
      {"ok 1031=x", "push button 1031 takes no value; 1031=press presses it"},
      {"ok 1013=press", "edit 1013 cannot be pressed"},
      {"ok page=0", "page=0: the dialog \"Tanzaku設定...\" has no pages"},
      {"ok 2=press 1016=1", "the dialog \"Tanzaku設定...\" closed before 1016=1"},
  };
  for (const auto& [line, message] : cases) {
    AppSettingsDlg settings;
    Answer({line});
    EXPECT_EQ(settings.DoModal(), platform::IDCANCEL) << line;
    EXPECT_EQ(settings.m_bBootResume, 0) << line;
    EXPECT_EQ(host.Dialogs().TakeError(), message) << line;
  }
  // The cancel button pressed as the last step is an answer of its own.
  AppSettingsDlg settings;
  Answer({"ok 1016=1 2=press"});
  EXPECT_EQ(settings.DoModal(), platform::IDCANCEL);
  EXPECT_FALSE(host.Dialogs().HasError());
}

// List entries count from 0 in sorted order, so 1012=1 is b.txt although it was added first, and
// 1012=2 is past the end.
TEST_F(DialogAnswerTest, ListDoubleClickAndCheckBoxClicks) {
  StaleDlg stale;
  Answer({"ok 1012=1 1012=press"});
  EXPECT_EQ(stale.DoModal(), platform::IDOK);
  // Sorted: a.txt first.
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"/books/b.txt"});

  StaleDlg outOfRange;
  Answer({"ok 1012=2"});
  outOfRange.DoModal();
  EXPECT_EQ(host.Dialogs().TakeError(), "list box 1012 has 2 entries; no entry '2'");

  // Setting a box to what it shows is no click; press always clicks.
  AppSettingsDlg settings;
  settings.m_bBootResume = 1;
  Answer({"ok 1016=1 1063=press 1063=press 1038=press"});
  EXPECT_EQ(settings.DoModal(), platform::IDOK);
  EXPECT_EQ(settings.m_bBootResume, 1);
}

TEST_F(DialogAnswerTest, SheetPagesAsAUserChoosesThem) {
  SettingsSheet sheet;
  sheet.m_pageFont.m_nFontSize = 99;  // never shown below: never checked
  // The font size of 99 is outside 6 to 24, yet OK succeeds, because the font page was not opened
  // and its exchange did not run.
  Answer({"ok 1010=2 1008=1 1009=2 1014=3"});
  EXPECT_EQ(sheet.DoModal(), platform::IDOK);
  EXPECT_EQ(sheet.m_pageDisp.m_nLayout, 5);
  EXPECT_EQ(sheet.m_pageDisp.m_nDocType, 2);
  EXPECT_EQ(sheet.m_pageDisp.m_nKinsokuArea, 3) << "the spin wrote its position into its buddy";
  EXPECT_EQ(sheet.m_pageFont.m_nFontSize, 99);
  EXPECT_EQ(sheet.m_pageFont.m_strFontFace, u"ipag");

  SettingsSheet fonts;
  // The faces are sorted, so entry 1 is IPAMincho although it was added before IPAGothic.
  Answer({"ok page=1 1000=14 1011=1 1020=1"});
  EXPECT_EQ(fonts.DoModal(), platform::IDOK);
  EXPECT_EQ(fonts.m_pageFont.m_nFontSize, 14);
  EXPECT_EQ(fonts.m_pageFont.m_bBold, 1);
  EXPECT_EQ(fonts.m_pageFont.m_strFontFace, u"IPAMincho")
      << "the choice reached the page's handler";
  EXPECT_EQ(fonts.m_pageDisp.m_nLayout, 3) << "read back from its combo boxes on closing";

  // A page that refuses to be left keeps the tab; the next assignment finds no such control there.
  SettingsSheet refused;
  // 4 is above the limit of 3, so the display page refuses to be left. The refusal itself gives a
  // message and no script error; that comes with 1000=14, whose control is on the font page.
  Answer({"ok 1005=4 page=1 1000=14"});
  EXPECT_EQ(refused.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Please enter an integer between 0 and 3."});
  EXPECT_EQ(host.Dialogs().TakeError(), "no control 1000 in the page \"表示\"");

  // The OK that fails on the font page leaves the sheet on it for the next answer.
  SettingsSheet retry;
  // Size 30 is refused twice, first on leaving for page 0 and then on OK, hence the two equal
  // messages. The second answer needs no page=1, as the sheet is still on the font page.
  Answer({"ok page=1 1000=30 page=0", "ok 1000=20"});
  EXPECT_EQ(retry.DoModal(), platform::IDOK);
  EXPECT_EQ(retry.m_pageFont.m_nFontSize, 20);
  EXPECT_EQ(Messages(),
            (std::vector<std::u16string>{u"Please enter an integer between 6 and 24.",
                                         u"Please enter an integer between 6 and 24."}));
}

// Controls are looked up on the page being shown, so those of the font page need page=1 first. The
// sheet has pages 0 and 1, which makes page=2 the first number out of range.
TEST_F(DialogAnswerTest, SheetControlsThatAUserCannotReach) {
  const std::pair<std::string, std::string> cases[] = {
      {"ok 2=press", "push button 2 is hidden"},
      {"ok page=2", "the sheet \"文書設定\" has no page 2"},
      {"ok 1014=4", "up-down 1014 takes a position from 0 to 3, not '4'"},
      {"ok 1010=4", "combo box 1010 has 4 entries; no entry '4'"},
      {"ok 1010=-1", "combo box 1010 has 4 entries; no entry '-1'"},
      {"ok page=1 1020=x", "combo box 1020 has 2 entries; no entry 'x'"},
      {"ok page=1 1019=x", "static text 1019 takes no value"},
  };
  for (const auto& [line, message] : cases) {
    SettingsSheet sheet;
    Answer({line});
    EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL) << line;
    EXPECT_EQ(host.Dialogs().TakeError(), message) << line;
  }
}

// A template of the test's own for what the reader's dialogs do not use.
TEST_F(DialogAnswerTest, NumberEditsAndDisabledControls) {
  // Handed straight to CDialog's constructor, so it needs no entry in the template finder.
  platform::DialogTemplate form;
  form.id = 900;
  form.caption = u"Form";
  form.controls.push_back({10, platform::ControlKind::Edit, u"", {}, platform::EditNumber, 0});
  form.controls.push_back({11, platform::ControlKind::Edit, u"", {}, platform::StyleDisabled, 0});
  const std::pair<std::string, std::string> cases[] = {
      {"ok 10=12", ""},
      {"ok 10=", ""},
      {"ok 10=-1", "edit 10 takes digits only, not '-1'"},
      {"ok 11=a", "edit 11 is disabled"},
  };
  // An empty message stands for an answer that must succeed. The empty text passes in edit 10
  // because the digits rule has nothing to object to and this dialog exchanges no data that would
  // need a number.
  for (const auto& [line, message] : cases) {
    CDialog dialog(form);
    Answer({line});
    EXPECT_EQ(dialog.DoModal(), message.empty() ? platform::IDOK : platform::IDCANCEL) << line;
    EXPECT_EQ(host.Dialogs().TakeError(), message) << line;
  }
}

}  // namespace
