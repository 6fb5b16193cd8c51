/*
 * Tests the dialog and property sheet layer with test code in the place of a user. A test queues a
 * step in the fixture's host, then calls DoModal; the host starts the run, lets the step drive the
 * dialog and check it, cancels the dialog if the step left it open, and returns the result.
 * Messages shown on the way are recorded in the host rather than displayed, and the form and page
 * classes log the calls they get, so a test can compare both texts and order. The step must be
 * queued before DoModal, because the host looks for it only once, during the run.
 */
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DialogControls.h"
#include "platform/PropertySheet.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::IDC_STATIC;

// A host whose modal runs are test code: each run makes the dialog, hands it to the next step
// (a "user"), and destroys it.
class StepHost final : public platform::Host {
 public:
  // The views are copied into strings, so the record stays valid after the caller's text is gone.
  // The answer is IDOK without waiting, so a refusal returns straight to the step that caused it.
  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) override {
    messages.push_back({std::u16string(caption), std::u16string(text), type});
    return platform::IDOK;
  }
  int DoModal(CDialog& dialog) override {
    // A dialog that cannot start gives -1 and uses up no step; a queued step would then run in the
    // next dialog.
    if (!dialog.BeginModalRun()) return -1;
    if (!steps.empty()) {
      // The step is taken off the queue before it runs, so a DoModal called from inside a step
      // would get the following step and not the same one again.
      auto step = std::move(steps.front());
      steps.erase(steps.begin());
      step(dialog);
    }
    // A step that only inspects the dialog need not close it: the run then ends as IDCANCEL, which
    // is what several tests expect from DoModal.
    if (!dialog.HasEnded()) dialog.EndDialog(platform::IDCANCEL);
    return dialog.EndModalRun();
  }
  struct Message {
    std::u16string caption, text;
    unsigned type;
  };
  std::vector<Message> messages;
  std::vector<std::function<void(CDialog&)>> steps;
};

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(&host);
    platform::SetAppName(u"Tanzaku");
  }
  void TearDown() override {
    // The host is a member of the fixture and dies with it, so the global pointer must be cleared
    // here. The finder is reset too, so that templates set by one test cannot be found in the
    // next.
    platform::SetHost(nullptr);
    platform::SetDialogTemplateFinder(nullptr);
  }
  // Hands over the recorded texts and empties the record, so each check sees only the messages
  // since the last one. An empty result means that nothing was shown.
  std::vector<std::u16string> Texts() {
    std::vector<std::u16string> texts;
    for (auto& m : host.messages) texts.push_back(m.text);
    host.messages.clear();
    return texts;
  }
  StepHost host;
};

ControlTemplate Make(UINT id, ControlKind kind, UINT style = 0, std::u16string text = u"") {
  ControlTemplate control;
  control.id = id;
  control.kind = kind;
  control.style = style;
  control.text = std::move(text);
  // Every test control gets the same rectangle, in dialog units as x, y, width, height. The
  // expected pixels in TemplatesByIdAndDialogUnits are worked out from these numbers.
  control.rect = {10, 16, 40, 8};
  return control;
}

// Built once on first use and kept until the program ends, so the returned reference stays valid
// for each dialog made from it.
const DialogTemplate& FormTemplate() {
  static const DialogTemplate form = [] {
    DialogTemplate t;
    t.id = 500;
    t.caption = u"Form";
    // The order matters: the auto-buddy up-down 106 pairs with the edit just before it, 105. An
    // entry put between them would change the buddy that the spin tests rely on. List boxes 107
    // and 108 differ only in ListNotify, and 109 starts disabled.
    t.controls = {
        Make(IDC_STATIC, ControlKind::Static, 0, u"Number"),
        Make(100, ControlKind::Edit),
        Make(101, ControlKind::Edit),
        Make(102, ControlKind::CheckBox, platform::CheckAuto, u"On"),
        Make(103, ControlKind::ComboBox, platform::ComboDropDownList | platform::ComboSort),
        Make(104, ControlKind::Slider),
        Make(105, ControlKind::Edit),
        Make(106, ControlKind::UpDown, platform::UpDownAutoBuddy | platform::UpDownSetBuddyInt),
        Make(107, ControlKind::ListBox),
        Make(108, ControlKind::ListBox, platform::ListNotify),
        Make(109, ControlKind::PushButton, platform::StyleDisabled, u"Off"),
    };
    return t;
  }();
  return form;
}

// A dialog written as the reader writes its own: members, data exchange, handlers by id.
class FormDlg : public CDialog {
 public:
  FormDlg() : CDialog(FormTemplate()) {}
  // The same sequence runs in both directions, loading the controls and reading them back. Each
  // DDV call follows the DDX call for its own control, because a refusal puts the focus on the
  // control last exchanged. A refusal also ends the sequence, so the order decides which members
  // are already updated: with a bad name in 101 the number has been read, but the check box has
  // not.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 100, m_nNumber);
    DDV_MinMaxInt(pDX, m_nNumber, 0, 3);
    DDX_Text(pDX, 101, m_strName);
    DDV_MaxChars(pDX, m_strName, 5);
    DDX_Check(pDX, 102, m_bFlag);
    DDX_CBIndex(pDX, 103, m_nChoice);
    DDX_Slider(pDX, 104, m_nLevel);
    DDX_Control(pDX, 106, m_spin);
  }
  BOOL OnInitDialog() override {
    // The entries must be there before the base call, which loads the members: DDX_CBIndex can
    // choose index 1 only in a filled list.
    AddString(103, u"beta");
    AddString(103, u"Alpha");
    AddString(103, u"gamma");
    return CDialog::OnInitDialog();
  }
  BOOL OnCommand(UINT nID, UINT nCode) override {
    // Logged before the base class acts on the command, so the log holds the order in which
    // notifications arrived.
    events.push_back("command " + std::to_string(nID) + "/" + std::to_string(nCode));
    return CDialog::OnCommand(nID, nCode);
  }
  void OnHScroll(UINT nID) override { events.push_back("hscroll " + std::to_string(nID)); }
  void OnVScroll(UINT nID) override { events.push_back("vscroll " + std::to_string(nID)); }

  // The starting values pass the form's own checks (2 lies in 0 to 3, "abc" has 3 of 5
  // characters), so a test that changes one control gets a refusal from that control alone.
  int m_nNumber = 2;
  std::u16string m_strName = u"abc";
  int m_bFlag = 1;
  int m_nChoice = 1;
  int m_nLevel = 40;
  CSpinButtonCtrl m_spin;
  std::vector<std::string> events;
};

TEST(ParseDialogIntTest, ReadsAsTheFrameworkDoes) {
  struct Case {
    std::u16string text;
    bool ok;
    int value;
  };
  // Blanks and tabs around the number are accepted, a line feed or a blank after the sign is not.
  // The limits are tested on both sides: 2147483647 is read, 2147483648 is refused rather than
  // wrapped or cut to the limit.
  const Case cases[] = {
      {u"0", true, 0},
      {u"  42\t", true, 42},
      {u"\t-7 ", true, -7},
      {u"+7", true, 7},
      {u"007", true, 7},
      {u"-0", true, 0},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"99999999999999999999999", false, 0},
      {u"", false, 0},
      {u"   ", false, 0},
      {u"-", false, 0},
      {u"- 5", false, 0},
      {u"1 2", false, 0},
      {u"12x", false, 0},
      {u"0x10", false, 0},
      {u"1.5", false, 0},
      {u"\n5", false, 0},
      {u"１２", false, 0},  // full-width digits
  };
  for (const auto& c : cases) {
    // A marker that no accepted case yields, so a write to the output on refusal would show.
    int value = -99;
    EXPECT_EQ(platform::ParseDialogInt(c.text, &value), c.ok)
        << std::string(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(value, -99) << "a refused text leaves the value";
    }
  }
}

TEST_F(DialogTest, InitLoadsMembersIntoControls) {
  FormDlg dlg;
  host.steps.push_back([&](CDialog&) {
    EXPECT_EQ(dlg.GetDlgItemText(100), u"2");
    EXPECT_EQ(dlg.GetDlgItemText(101), u"abc");
    EXPECT_EQ(dlg.IsDlgButtonChecked(102), 1);
    // Sorted, case folded: Alpha beta gamma; index 1 is "beta".
    EXPECT_EQ(dlg.GetItemText(103, 0), u"Alpha");
    EXPECT_EQ(dlg.GetCurSel(103), 1);
    EXPECT_EQ(dlg.GetDlgItemText(103), u"beta");
    EXPECT_EQ(dlg.GetPos(104), 40);
    EXPECT_TRUE(dlg.m_spin.IsAttached());
    EXPECT_EQ(dlg.m_spin.GetBuddyId(), 105u);
    // The template does hold a control with this id, but labels share it, so a lookup by it finds
    // nothing.
    EXPECT_EQ(dlg.FindControl(IDC_STATIC), nullptr);
    EXPECT_TRUE(Texts().empty());
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
  EXPECT_FALSE(dlg.IsWindow());
  EXPECT_FALSE(dlg.m_spin.IsAttached()) << "control objects go quiet with their dialog";
  // Reading a control object after its dialog has gone gives 0 and must not reach for the
  // destroyed control.
  EXPECT_EQ(dlg.m_spin.GetPos(), 0);
}

TEST_F(DialogTest, RefusedValueShowsTheMessageAndKeepsTheDialogOpen) {
  struct Case {
    UINT id;
    std::u16string text;
    std::u16string message;
  };
  // Covers both ways to fail: text that is no int at all, and a value that parses but breaks a
  // limit. 2147483648 belongs to the first group, so its message asks for an integer and does not
  // mention the range.
  const Case cases[] = {
      {100, u"abc", u"Please enter an integer."},
      {100, u"", u"Please enter an integer."},
      {100, u"2147483648", u"Please enter an integer."},
      {100, u"4", u"Please enter an integer between 0 and 3."},
      {100, u"-1", u"Please enter an integer between 0 and 3."},
      {101, u"sixsix", u"Please enter no more than 5 characters."},
  };
  for (const auto& c : cases) {
    FormDlg dlg;
    host.steps.push_back([&](CDialog&) {
      dlg.SetDlgItemText(c.id, c.text);
      // The member starts as 1, so clearing the box makes it visible whether the exchange got as
      // far as 102.
      dlg.CheckDlgButton(102, 0);
      dlg.OnCommand(platform::IDOK, platform::BN_CLICKED);
      EXPECT_FALSE(dlg.HasEnded());
      EXPECT_EQ(dlg.GetFocusId(), c.id);
      // ASSERT leaves only this step, before messages[0] could be read from an empty list. The
      // host then cancels the dialog, and the checks after DoModal fail too.
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].caption, u"Tanzaku");
      EXPECT_EQ(host.messages[0].text, c.message);
      // A text that cannot be read gets the plain box, a broken limit the warning icon.
      EXPECT_EQ(host.messages[0].type, c.message == u"Please enter an integer."
                                           ? platform::MB_OK
                                           : platform::MB_ICONWARNING);
      host.messages.clear();
      // The exchange stopped at the refusal: the check box after it was not read.
      EXPECT_EQ(dlg.m_bFlag, 1);
      // Corrected, the same OK goes through.
      dlg.SetDlgItemText(100, u" 3 ");
      dlg.SetDlgItemText(101, u"five5");
      dlg.OnCommand(platform::IDOK, platform::BN_CLICKED);
      EXPECT_TRUE(dlg.HasEnded());
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.m_nNumber, 3);
    EXPECT_EQ(dlg.m_strName, u"five5");
    EXPECT_EQ(dlg.m_bFlag, 0);
    EXPECT_TRUE(Texts().empty());
  }
}

TEST_F(DialogTest, OnlyTheFirstRefusalIsShown) {
  FormDlg dlg;
  host.steps.push_back([&](CDialog&) {
    // Both fields are wrong, 12 characters against a limit of 5 in the second, but the exchange
    // ends at the first and the user gets one message.
    dlg.SetDlgItemText(100, u"x");
    dlg.SetDlgItemText(101, u"far too long");
    dlg.OnOK();
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Please enter an integer."});
    dlg.OnCancel();
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(dlg.m_nNumber, 2);
  EXPECT_EQ(dlg.m_strName, u"abc") << "cancel writes nothing back";
}

TEST_F(DialogTest, MaxCharsLimitsTypingButNotTheProgram) {
  FormDlg dlg;
  host.steps.push_back([&](CDialog&) {
    // The limit was put on the edit by DDV_MaxChars while the members were loaded, so it holds
    // before anything is typed.
    EXPECT_EQ(dlg.FindControl(101)->limitText, 5);
    dlg.UserSetText(101, u"abcdefgh");
    EXPECT_EQ(dlg.GetDlgItemText(101), u"abcde");
    // A stored text longer than the limit is shown whole, and refused on OK.
    dlg.SetDlgItemText(101, u"abcdefgh");
    EXPECT_EQ(dlg.GetDlgItemText(101), u"abcdefgh");
    dlg.OnOK();
    EXPECT_FALSE(dlg.HasEnded());
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Please enter no more than 5 characters."});
  });
  dlg.DoModal();
}

TEST_F(DialogTest, ListControls) {
  FormDlg dlg;
  host.steps.push_back([&](CDialog&) {
    // Adding before the chosen entry keeps the same entry chosen.
    EXPECT_EQ(dlg.GetDlgItemText(103), u"beta");
    // Folded, "alpha2" sorts after "alpha" and before "beta", so it goes in at 1 and beta moves
    // from 1 to 2. The choice follows the entry, not the index.
    EXPECT_EQ(dlg.AddString(103, u"ALPHA2"), 1);
    EXPECT_EQ(dlg.GetCurSel(103), 2);
    EXPECT_EQ(dlg.GetDlgItemText(103), u"beta");
    EXPECT_EQ(dlg.GetCount(103), 4);
    // Out of range clears the choice.
    EXPECT_EQ(dlg.SetCurSel(103, 9), platform::CB_ERR);
    EXPECT_EQ(dlg.GetCurSel(103), -1);
    EXPECT_EQ(dlg.GetDlgItemText(103), u"");
    // Prefix search, case folded, after nStartAfter and round to the top.
    EXPECT_EQ(dlg.FindString(103, -1, u"al"), 0);
    EXPECT_EQ(dlg.FindString(103, 0, u"al"), 1);
    EXPECT_EQ(dlg.FindString(103, 1, u"al"), 0);
    EXPECT_EQ(dlg.FindString(103, 0, u"GAM"), 3);
    EXPECT_EQ(dlg.FindString(103, 0, u"delta"), platform::CB_ERR);
    EXPECT_EQ(dlg.SelectString(103, 0, u"Beta"), 2);
    EXPECT_EQ(dlg.SelectString(103, 0, u"zeta"), platform::CB_ERR);
    EXPECT_EQ(dlg.GetCurSel(103), 2) << "no match leaves the choice";
    // An unsorted list keeps the order of adding.
    dlg.AddString(107, u"b");
    dlg.AddString(107, u"a");
    EXPECT_EQ(dlg.GetItemText(107, 0), u"b");
    EXPECT_EQ(dlg.GetItemText(107, 5), u"");
    dlg.ResetContent(107);
    EXPECT_EQ(dlg.GetCount(107), 0);
    // Wrong kinds and unknown ids answer with failure values.
    EXPECT_EQ(dlg.AddString(100, u"x"), platform::CB_ERR);
    EXPECT_EQ(dlg.GetCount(999), platform::CB_ERR);
    // For these two calls the failure value 0 is also a valid answer, so a caller cannot tell a
    // wrong id from a position of 0 or a cleared box.
    EXPECT_EQ(dlg.GetPos(100), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(103), 0);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, SpinShowsItsPositionInItsBuddyAndReadsItBack) {
  FormDlg dlg;
  host.steps.push_back([&](CDialog&) {
    int lower = 0, upper = 0;
    dlg.m_spin.GetRange(lower, upper);
    // An up-down whose range was not set runs from 100 down to 0, so lower is larger than upper.
    // Code that clamps to the range must cope with that order.
    EXPECT_EQ(lower, 100);
    EXPECT_EQ(upper, 0);
    dlg.m_spin.SetRange(0, 3);
    EXPECT_EQ(dlg.GetDlgItemText(105), u"") << "a range leaves the buddy alone";
    dlg.m_spin.SetPos(2);
    EXPECT_EQ(dlg.GetDlgItemText(105), u"2");
    // Clamped to 3 before it is stored and shown. This is the last position set by the program,
    // which the unreadable text further down falls back to.
    dlg.m_spin.SetPos(9);
    EXPECT_EQ(dlg.GetDlgItemText(105), u"3");
    // What the user typed into the buddy is the position, kept in range.
    dlg.SetDlgItemText(105, u"1");
    EXPECT_EQ(dlg.m_spin.GetPos(), 1);
    dlg.SetDlgItemText(105, u"-5");
    EXPECT_EQ(dlg.m_spin.GetPos(), 0);
    dlg.SetDlgItemText(105, u"x");
    // The result is 3, from SetPos(9), and not the 1 or 0 read from the buddy in between: reading
    // the buddy does not change the stored position.
    EXPECT_EQ(dlg.m_spin.GetPos(), 3) << "not a number: the last position";
    // A slider keeps its thumb inside a new range.
    dlg.SetRange(104, 0, 10);
    EXPECT_EQ(dlg.GetPos(104), 10);
    EXPECT_EQ(dlg.SetPos(104, -3), 10);
    EXPECT_EQ(dlg.GetPos(104), 0);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, UserActionsSendTheirNotifications) {
  FormDlg dlg;
  host.steps.push_back([&](CDialog&) {
    dlg.m_spin.SetRange(0, 3);
    dlg.UserClick(102);
    EXPECT_EQ(dlg.IsDlgButtonChecked(102), 0);
    dlg.UserSelect(103, 2);
    dlg.UserSelect(107, 0);  // no entries: nothing
    dlg.AddString(107, u"x");
    dlg.AddString(108, u"y");
    dlg.UserSelect(107, 0);  // no ListNotify: chosen, but silent
    dlg.UserSelect(108, 0);
    dlg.UserDoubleClick(108);
    dlg.UserDoubleClick(107);
    dlg.UserSetPos(104, 70);
    // The new position is written to the buddy first, so the change of edit 105 is reported before
    // the scroll of 106.
    dlg.UserSetPos(106, 2);
    dlg.UserSetText(100, u"1");
    dlg.UserSetText(100, u"1");  // unchanged: no notification
    dlg.UserClick(109);          // disabled: a user cannot press it
    EXPECT_EQ(dlg.GetCurSel(107), 0);
    EXPECT_EQ(dlg.GetDlgItemText(105), u"2");
    // The calls made by the program itself, SetRange and AddString, leave no entry here. Code 768
    // is what an edit reports when its text changes; it appears once for 100, as the second typing
    // changes nothing.
    EXPECT_EQ(dlg.events, (std::vector<std::string>{
                              "command 102/0", "command 103/1", "command 108/1", "command 108/2",
                              "hscroll 104", "command 105/768", "vscroll 106", "command 100/768"}));
  });
  dlg.DoModal();
}

TEST(ControlUseTest, EveryKindHasOneRow) {
  // Counting exactly one catches a missing row as well as a double one. The loop ends at GroupBox,
  // so a kind placed after it in the enum would not be checked.
  for (int k = 0; k <= int(ControlKind::GroupBox); ++k) {
    const auto kind = ControlKind(k);
    EXPECT_EQ(std::count_if(std::begin(platform::kControlUses), std::end(platform::kControlUses),
                            [kind](const platform::ControlUse& use) { return use.kind == kind; }),
              1)
        << k;
    EXPECT_EQ(platform::UseOf(kind).kind, kind);
  }
}

TEST_F(DialogTest, UserActGoesByWhatEachKindTakes) {
  using platform::UserAction;
  struct Case {
    UINT id;
    platform::UserInput input;
    BOOL done;
    std::vector<std::string> events;
  };
  // The result says whether the control takes the action, not whether it sent anything: checking a
  // box that is already checked gives TRUE and no event. Typing 7 into 100 is accepted although it
  // is outside 0 to 3, because limits are tested only on exchange. List 108 reports a double click
  // even while it has no entries.
  const Case cases[] = {
      {100, {UserAction::Type, u"7", 0}, TRUE, {"command 100/768"}},
      {100, {UserAction::Click, {}, 0}, FALSE, {}},
      {102, {UserAction::Check, {}, 1}, TRUE, {}},  // shows 1 already: not clicked
      {102, {UserAction::Check, {}, 0}, TRUE, {"command 102/0"}},
      {102, {UserAction::Click, {}, 0}, TRUE, {"command 102/0"}},
      {103, {UserAction::Choose, {}, 0}, TRUE, {"command 103/1"}},
      {103, {UserAction::DoubleClick, {}, 0}, FALSE, {}},
      {104, {UserAction::Move, {}, 10}, TRUE, {"hscroll 104"}},
      {104, {UserAction::Type, u"10", 0}, FALSE, {}},
      {106, {UserAction::Move, {}, 50}, TRUE, {"command 105/768", "vscroll 106"}},
      {108, {UserAction::DoubleClick, {}, 0}, TRUE, {"command 108/2"}},
      {108, {UserAction::Move, {}, 0}, FALSE, {}},
      {109, {UserAction::Click, {}, 0}, FALSE, {}},  // disabled
      {999, {UserAction::Click, {}, 0}, FALSE, {}},
      {100, {UserAction::None, {}, 0}, FALSE, {}},
  };
  for (const Case& c : cases) {
    // A new form for each case, so that each starts from the same members and an empty event log.
    FormDlg dlg;
    host.steps.push_back([&](CDialog&) {
      EXPECT_EQ(dlg.UserAct(c.id, c.input), c.done) << c.id << " " << int(c.input.action);
      EXPECT_EQ(dlg.events, c.events) << c.id << " " << int(c.input.action);
    });
    dlg.DoModal();
  }
}

TEST_F(DialogTest, TemplatesByIdAndDialogUnits) {
  CDialog missing(777);
  // No finder is set at this point, so the id cannot be resolved and the run fails before any step
  // is needed.
  EXPECT_EQ(missing.DoModal(), -1) << "no template, no dialog";
  platform::SetDialogTemplateFinder([](UINT id) { return id == 500 ? &FormTemplate() : nullptr; });
  CDialog found(500);
  host.steps.push_back([&](CDialog&) {
    EXPECT_EQ(found.GetCaption(), u"Form");
    // (10, 16, 40, 8) with base units 6 x 12: x * 6 / 4, y * 12 / 8.
    EXPECT_EQ(found.GetDlgItemRect(100), platform::CRect(15, 24, 75, 36));
    // The argument is x, y, width, height, while the result holds edges. The right edge is (3 +
    // 117) * 6 / 4 = 180 and the bottom (3 + 12) * 12 / 8 = 22.5, rounded up to 23; the left and
    // top edges of 4.5 become 5.
    EXPECT_EQ(found.MapDialogRect({3, 3, 117, 12}), platform::CRect(5, 5, 180, 23));
    found.OnCommand(platform::IDOK, platform::BN_CLICKED);
  });
  EXPECT_EQ(found.DoModal(), platform::IDOK);
}

// --- Property sheet --------------------------------------------------------------------

const DialogTemplate& PageTemplate(UINT id) {
  static const DialogTemplate first = [] {
    DialogTemplate t;
    t.id = 601;
    t.caption = u"First";
    t.controls = {Make(10, ControlKind::ComboBox, platform::ComboDropDownList),
                  Make(11, ControlKind::Edit)};
    return t;
  }();
  static const DialogTemplate second = [] {
    DialogTemplate t;
    t.id = 602;
    t.caption = u"Second";
    t.controls = {Make(20, ControlKind::Edit)};
    return t;
  }();
  // Any id other than 601 gives the second page. Both templates are statics, so the references
  // outlive the pages made from them.
  return id == 601 ? first : second;
}

// Logs what the sheet does to each page.
class LogPage : public CPropertyPage {
 public:
  // The log is borrowed: both pages of a sheet write to the same vector, which shows their calls
  // in one order and must outlive them.
  LogPage(UINT id, std::vector<std::string>* log, int low, int high)
      : CPropertyPage(PageTemplate(id)),
        m_log(log),
        m_low(low),
        m_high(high),
        m_name(std::to_string(id)) {}
  BOOL OnInitDialog() override {
    Log("init");
    // Only the first page has control 10. Its choice is kept by hand through OnInitDialog and
    // OnDestroy and takes no part in DoDataExchange, so no validation can hold it back.
    if (FindControl(10)) {
      AddString(10, u"zero");
      AddString(10, u"one");
      SetCurSel(10, m_nChoice);
    }
    return CPropertyPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    // Logged before the exchange, so an attempt that is then refused also leaves a "save" entry.
    Log(pDX->m_bSaveAndValidate ? "save" : "load");
    DDX_Text(pDX, m_name == "601" ? 11 : 20, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, m_low, m_high);
  }
  void OnOK() override { Log("ok"); }
  void OnCancel() override { Log("cancel"); }
  void OnDestroy() override {
    // The page's controls must still exist while OnDestroy runs, otherwise the last choice could
    // not be read.
    Log("destroy");
    // Combo boxes are read back here, on OK and Cancel alike.
    if (FindControl(10)) m_nChoice = GetCurSel(10);
  }
  void Log(const std::string& what) { m_log->push_back(m_name + " " + what); }

  int m_nValue = 1;
  int m_nChoice = 0;

 private:
  std::vector<std::string>* m_log;
  int m_low, m_high;
  std::string m_name;
};

class TwoPageSheet : public CPropertySheet {
 public:
  explicit TwoPageSheet(std::vector<std::string>* log)
      : CPropertySheet(u"Sheet"), first(601, log, 0, 3), second(602, log, 6, 24) {
    // The pages are members and fully built by now; AddPage takes their addresses, so they must
    // live as long as the sheet uses them. The second page starts with 1, outside its range of 6
    // to 24, unless a test changes it.
    AddPage(&first);
    AddPage(&second);
  }
  LogPage first;
  LogPage second;
};

TEST_F(DialogTest, PageNeverShownIsNeverTouched) {
  std::vector<std::string> log;
  TwoPageSheet sheet(&log);
  sheet.second.m_nValue = 99;  // out of its range: never checked, never shown
  host.steps.push_back([&](CDialog& d) {
    EXPECT_EQ(&d, &sheet);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.second.IsWindow());
    sheet.first.UserSelect(10, 1);
    sheet.first.SetDlgItemText(11, u"3");
    sheet.OnCommand(platform::IDOK, platform::BN_CLICKED);
  });
  EXPECT_EQ(sheet.DoModal(), platform::IDOK);
  // The second page leaves no entry at all: a page is made when first shown, and OK saves,
  // confirms and destroys only pages that were made. That is why 99 passes unchecked.
  EXPECT_EQ(
      log, (std::vector<std::string>{"601 init", "601 load", "601 save", "601 ok", "601 destroy"}));
  EXPECT_EQ(sheet.first.m_nValue, 3);
  EXPECT_EQ(sheet.first.m_nChoice, 1);
  EXPECT_EQ(sheet.second.m_nValue, 99);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(DialogTest, LeavingAPageNeedsItsValuesAccepted) {
  std::vector<std::string> log;
  TwoPageSheet sheet(&log);
  sheet.second.m_nValue = 8;
  host.steps.push_back([&](CDialog&) {
    // 7 is above the first page's limit of 3, so the switch is refused and the second page is not
    // made yet.
    sheet.first.SetDlgItemText(11, u"7");
    EXPECT_FALSE(sheet.UserSelectPage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Please enter an integer between 0 and 3."});
    sheet.first.SetDlgItemText(11, u"2");
    EXPECT_TRUE(sheet.UserSelectPage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.second.GetDlgItemText(20), u"8");
    // Back again: the first page shows its members, and is not made a second time.
    sheet.first.SetDlgItemText(11, u"junk typed while away");
    EXPECT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(sheet.first.GetDlgItemText(11), u"2");
    EXPECT_FALSE(sheet.SetActivePage(5));
    sheet.OnCommand(platform::IDCANCEL, platform::BN_CLICKED);
  });
  EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL);
  // The first "601 save" is the refused 7, the second the accepted 2. Returning saves 602 and
  // loads 601 without a second "init", and SetActivePage(5) leaves no trace. Cancel reaches both
  // pages before either is destroyed.
  EXPECT_EQ(
      log, (std::vector<std::string>{"601 init", "601 load", "601 save", "601 save", "602 init",
                                     "602 load", "602 save", "601 load", "601 cancel", "602 cancel",
                                     "601 destroy", "602 destroy"}));
  // Left pages keep what they accepted; the sheet's caller decides on Cancel.
  EXPECT_EQ(sheet.first.m_nValue, 2);
}

TEST_F(DialogTest, OkChecksEveryPageMadeAndShowsTheOneThatRefuses) {
  std::vector<std::string> log;
  TwoPageSheet sheet(&log);
  host.steps.push_back([&](CDialog&) {
    // This page loads the value 1, below its minimum of 6, and no message follows: the limits
    // refuse only on saving. The text check after OnOK would show an extra entry otherwise.
    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.second.SetDlgItemText(20, u"30");
    sheet.OnOK();
    EXPECT_FALSE(sheet.HasEnded()) << "the active page refused";
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Please enter an integer between 6 and 24."});
    sheet.second.SetDlgItemText(20, u"12");
    // The first page's control was changed behind the user's back: OK shows that page as it is.
    sheet.first.SetDlgItemText(11, u"nine");
    log.clear();
    sheet.OnOK();
    EXPECT_FALSE(sheet.HasEnded());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // The refusing page is brought up without being loaded, so the user sees the text that was
    // refused. A load here would replace it with the member's value and hide the mistake.
    EXPECT_EQ(sheet.first.GetDlgItemText(11), u"nine");
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Please enter an integer."});
    sheet.first.SetDlgItemText(11, u"0");
    sheet.OnOK();
    EXPECT_TRUE(sheet.HasEnded());
  });
  EXPECT_EQ(sheet.DoModal(), platform::IDOK);
  // The active page is saved first: 602 then 601 on the refused OK, 601 then 602 on the next, as
  // the refusal made 601 active. "ok" is sent only after both saves passed, and in page order.
  EXPECT_EQ(log, (std::vector<std::string>{"602 save", "601 save", "601 save", "602 save", "601 ok",
                                           "602 ok", "601 destroy", "602 destroy"}));
  EXPECT_EQ(sheet.first.m_nValue, 0);
  EXPECT_EQ(sheet.second.m_nValue, 12);
}

TEST_F(DialogTest, SheetStartPageAndMissingPageTemplate) {
  std::vector<std::string> log;
  TwoPageSheet sheet(&log);
  sheet.second.m_nValue = 10;
  // Called before the sheet runs, this only picks the start page, so the first page is neither
  // made nor validated.
  EXPECT_TRUE(sheet.SetActivePage(1));
  host.steps.push_back([&](CDialog&) {
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_FALSE(sheet.first.IsWindow());
    // The caption comes from the template and is available for a page that has not been made.
    EXPECT_EQ(sheet.GetPage(0)->GetCaption(), u"First");
    EXPECT_EQ(sheet.GetCaption(), u"Sheet");
  });
  EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL);

  // A second run starts afresh: the page is made and initialised again; adding the pages
  // again (as a sheet that adds them in its DoModal does) keeps two pages.
  log.clear();
  sheet.AddPage(&sheet.first);
  sheet.AddPage(&sheet.second);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  host.steps.push_back([&](CDialog&) { sheet.OnOK(); });
  EXPECT_EQ(sheet.DoModal(), platform::IDOK);
  // The sheet opens on page 1 again without another SetActivePage, so the active index survives
  // the end of a run while the page's controls do not.
  EXPECT_EQ(log.front(), "602 init");

  CPropertySheet broken(u"Broken");
  // The fixture sets no finder, so this id has no template. A first page that cannot be made fails
  // the whole run with -1, the same answer as for a sheet without pages.
  CPropertyPage nowhere(4242);
  broken.AddPage(&nowhere);
  EXPECT_EQ(broken.DoModal(), -1);
  CPropertySheet empty(u"Empty");
  EXPECT_EQ(empty.DoModal(), -1);
}

}  // namespace
