#pragma once
// The framework's modal dialog. Its controls live in memory, made from a template and reached
// only by id; a host (headless or Qt) shows them, lets the user work them through the User...
// operations and returns the result the dialog ended with.
//
// A modal run, as every host does it (BeginModalRun and EndModalRun wrap the first two and the
// last step):
//   CreateDialogWindow()   controls made from the template
//   OnInitDialog()         by default loads the controls from the members (UpdateData(FALSE))
//   ... user actions: the host changes a control and sends its notification ...
//   until HasEnded(): OK (OnOK: UpdateData(TRUE), EndDialog(IDOK) unless the values were
//   refused, which keeps the dialog open) or Cancel (OnCancel: EndDialog(IDCANCEL))
//   DestroyWindow()        OnDestroy while the controls still answer, then they are gone
//
// Notifications, all on the dialog that holds the control:
//   OnCommand(id, BN_CLICKED)     a push button pressed or a check box clicked; IDOK and IDCANCEL
//                                 (the caption's OK, the cancel button) go to OnOK and OnCancel
//   OnCommand(id, CBN_SELCHANGE)  the user chose an entry of a combo box
//   OnCommand(id, LBN_SELCHANGE)  ... of a list box with ListNotify
//   OnCommand(id, LBN_DBLCLK)     a double click in a list box with ListNotify
//   OnCommand(id, EN_CHANGE)      the user changed the text of an edit
//   OnHScroll(id) / OnVScroll(id) a slider or up-down moved by the user (its position is set)
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataExchange.h"
#include "platform/DialogTemplate.h"
#include "platform/Gdi.h"
#include "platform/Host.h"
#include "platform/Wnd.h"

namespace platform {

class CDC;

enum ControlNotification : UINT {
  BN_CLICKED = 0,
  CBN_SELCHANGE = 1,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  EN_CHANGE = 0x300,
};

// Results of the combo and list operations.
inline constexpr int CB_ERR = -1;
inline constexpr int LB_ERR = -1;

// One control's state, in memory for the headless host and mirrored by the Qt host's widget.
struct ControlState {
  UINT id = IDC_STATIC;
  ControlKind kind = ControlKind::Static;
  UINT style = StyleNone;
  CRect rect;  // in the dialog's client pixels
  bool visible = true;
  bool enabled = true;
  std::u16string text;                // edit, static, buttons
  int limitText = 0;                  // edit: most characters a user can type; 0 no limit
  int check = 0;                      // check box: 0 or 1
  std::vector<std::u16string> items;  // combo and list box, in shown order
  int curSel = -1;                    // combo and list box; -1 none
  int lower = 0;                      // up-down and slider: the range and the position
  int upper = 100;
  int pos = 0;
  UINT buddyId = IDC_STATIC;  // up-down: the control showing its position
};

// What a user can do to a control. Each kind takes at most one value (typed, a state, an entry,
// a position) and has at most one way of being pressed.
enum class UserAction {
  None,
  Type,         // edit: its text
  Check,        // check box: 0 or 1, clicked when it shows the other
  Choose,       // combo and list box: the index of an entry
  Move,         // slider and up-down: a position within the range
  Click,        // push button, check box
  DoubleClick,  // list box
};

struct ControlUse {
  ControlKind kind;
  const char* name;  // the kind as messages name it
  UserAction value;  // what giving the control a value does
  UserAction press;  // what pressing it does
};

// The one list of what a user may do to each kind of control: the dialog's User operations, the
// headless host's answers and the Qt host's widgets all go by it.
inline constexpr ControlUse kControlUses[] = {
    {ControlKind::Static, "static text", UserAction::None, UserAction::None},
    {ControlKind::Edit, "edit", UserAction::Type, UserAction::None},
    {ControlKind::CheckBox, "check box", UserAction::Check, UserAction::Click},
    {ControlKind::PushButton, "push button", UserAction::None, UserAction::Click},
    {ControlKind::ComboBox, "combo box", UserAction::Choose, UserAction::None},
    {ControlKind::UpDown, "up-down", UserAction::Move, UserAction::None},
    {ControlKind::Slider, "slider", UserAction::Move, UserAction::None},
    {ControlKind::ListBox, "list box", UserAction::Choose, UserAction::DoubleClick},
    {ControlKind::OwnerDraw, "owner-drawn control", UserAction::None, UserAction::None},
    {ControlKind::GroupBox, "group box", UserAction::None, UserAction::None},
};

const ControlUse& UseOf(ControlKind kind);
// Whether a user can do `action` to a control of this kind.
bool Allows(ControlKind kind, UserAction action);

// One thing a user does to a control: `text` for Type, `value` for Check, Choose and Move.
struct UserInput {
  UserAction action = UserAction::None;
  std::u16string text;
  int value = 0;
};

}  // namespace platform

class CDialog : public CWnd {
 public:
  // A template found at creation through platform::FindDialogTemplate.
  explicit CDialog(UINT nIDTemplate);
  // A template the caller keeps alive for the dialog's life.
  explicit CDialog(const platform::DialogTemplate& dialogTemplate);
  ~CDialog() override;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog through the host: IDOK, IDCANCEL, or -1 when it cannot be made.
  virtual int DoModal();

  // Handlers a dialog overrides; see the header comment for when each runs. A dialog's own
  // OnCommand and OnPaint take the control's code and a surface; the window's stay callable.
  using CWnd::OnCommand;
  using CWnd::OnPaint;
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual BOOL OnCommand(UINT nID, UINT nCode);
  virtual void OnHScroll(UINT /*nID*/) {}
  virtual void OnVScroll(UINT /*nID*/) {}
  // Paints what the controls do not, onto a surface of the client area (pixels).
  virtual void OnPaint(platform::CDC* /*pDC*/) {}
  virtual void DoDataExchange(CDataExchange* /*pDX*/) {}

  // Ends the modal run with this result once the current handler returns.
  void EndDialog(int nResult);
  // TRUE: the controls' values go into the members, checked, a refusal shown in a message box;
  // FALSE: the members go into the controls. Returns FALSE when a value was refused.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  UINT GetTemplateId() const { return m_nIDTemplate; }
  // The template, looked up on first use; nullptr when there is none.
  const platform::DialogTemplate* GetTemplate() const;
  const std::u16string& GetCaption() const;

  // Controls by id. Operations on an id the dialog does not have, or on a control of another
  // kind, change nothing and return the failure value.
  void SetDlgItemText(UINT nID, std::u16string_view text);
  std::u16string GetDlgItemText(UINT nID) const;  // a combo box gives its chosen entry
  void SetDlgItemInt(UINT nID, int value);
  void CheckDlgButton(UINT nID, int nCheck);
  int IsDlgButtonChecked(UINT nID) const;
  void LimitText(UINT nID, int nChars);  // 0: no limit

  // Combo and list boxes. AddString keeps a sorted control sorted (case folded) and returns
  // the entry's index. SetCurSel(-1) or an index out of range clears the choice and returns
  // CB_ERR. FindString/SelectString look for the first entry starting with `prefix`, case folded,
  // from the entry after `nStartAfter` to the end and then from the top (-1: from the top);
  // SelectString leaves the choice as it was when nothing matches.
  int AddString(UINT nID, std::u16string_view text);
  void ResetContent(UINT nID);
  int GetCount(UINT nID) const;
  int GetCurSel(UINT nID) const;
  int SetCurSel(UINT nID, int nSelect);
  std::u16string GetItemText(UINT nID, int nIndex) const;  // empty when out of range
  int FindString(UINT nID, int nStartAfter, std::u16string_view prefix) const;
  int SelectString(UINT nID, int nStartAfter, std::u16string_view prefix);

  // Up-down controls and sliders. The position stays between the two ends of the range (an
  // up-down's lower end may be the larger: its up arrow then lowers the value). An up-down with
  // UpDownSetBuddyInt shows its position in its buddy, and GetPos reads the buddy's number back
  // (kept in range; a buddy text that is not a number leaves the last position).
  void SetRange(UINT nID, int nLower, int nUpper);
  void GetRange(UINT nID, int* pLower, int* pUpper) const;
  int SetPos(UINT nID, int nPos);  // returns the previous position
  int GetPos(UINT nID) const;

  // The control's rectangle in the dialog's client pixels; empty for an unknown id.
  platform::CRect GetDlgItemRect(UINT nID) const;
  // Dialog units to client pixels with the dialog's base units (x: base / 4, y: base / 8).
  platform::CRect MapDialogRect(const platform::DialogRect& rect) const;

  // The control that has the focus: the one a refused value came from.
  void GotoDlgCtrl(UINT nID);
  UINT GetFocusId() const { return m_nFocusId; }

  // --- For hosts -------------------------------------------------------------------------
  // Makes the controls from the template; FALSE when there is no template.
  virtual BOOL CreateDialogWindow();
  // OnDestroy, then the controls are gone.
  virtual void DestroyWindow();
  BOOL BeginModalRun();  // CreateDialogWindow and OnInitDialog
  int EndModalRun();     // DestroyWindow; the result
  bool IsWindow() const { return m_bCreated; }
  bool HasEnded() const { return m_bEnded; }
  int GetModalResult() const { return m_nModalResult; }
  // The host's font metrics, for dialog units; set before CreateDialogWindow.
  void SetDialogBaseUnits(int cxBase, int cyBase);

  const std::vector<platform::ControlState>& Controls() const { return m_controls; }
  const platform::ControlState* FindControl(UINT nID) const;
  // Counts every change of a control's state, so a host knows when to show them again.
  unsigned StateSerial() const { return m_nStateSerial; }

  // What a user does, each followed by its notification: typing (cut at the control's limit),
  // clicking a check box (an automatic one toggles first), choosing an entry, moving a slider or
  // up-down (kept in range; an up-down shows the new position in its buddy), pressing a push
  // button, double-clicking a list box. The host checks that the control can take it.
  void UserSetText(UINT nID, std::u16string_view text);
  void UserClick(UINT nID);
  void UserSelect(UINT nID, int nIndex);
  void UserSetPos(UINT nID, int nPos);
  void UserDoubleClick(UINT nID);
  // Any of them, as the input says; FALSE (nothing done) when the control is unknown, hidden or
  // disabled, or its kind does not take the action.
  BOOL UserAct(UINT nID, const platform::UserInput& input);

 protected:
  // For a dialog that sets its template later (the property sheet).
  CDialog();
  void SetTemplate(const platform::DialogTemplate& dialogTemplate);

 private:
  platform::ControlState* Control(UINT nID);
  platform::ControlState* ControlOf(UINT nID, platform::ControlKind kind);
  const platform::ControlState* ControlOf(UINT nID, platform::ControlKind kind) const;
  platform::ControlState* ListControl(UINT nID);
  // The control a user can do `action` to, or nullptr.
  platform::ControlState* UserControl(UINT nID, platform::UserAction action);
  const platform::ControlState* ListControl(UINT nID) const;
  void Changed() { ++m_nStateSerial; }

  UINT m_nIDTemplate = 0;
  mutable const platform::DialogTemplate* m_pTemplate = nullptr;  // borrowed
  std::vector<platform::ControlState> m_controls;
  bool m_bCreated = false;
  bool m_bEnded = false;
  int m_nModalResult = -1;
  UINT m_nFocusId = platform::IDC_STATIC;
  int m_cxBaseUnit = 6;
  int m_cyBaseUnit = 12;
  unsigned m_nStateSerial = 0;
};
