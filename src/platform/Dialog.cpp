/*
 * Keeps a dialog's controls as in-memory records and carries the dialog from creation to its
 * result. CreateDialogWindow fills m_controls from the template; the program's operations then
 * look a control up by id, check its kind, change it and raise the state serial. User operations
 * pass a stricter gate, UserControl, and afterwards notify OnCommand or a scroll handler, while
 * the program's own setters notify nobody. EndDialog only marks the run as ended and DestroyWindow
 * drops the records later, so a pointer into m_controls must not be kept across creation or
 * destruction.
 */
#include "platform/Dialog.h"

#include <algorithm>
#include <string>

using platform::ControlKind;
using platform::ControlState;

namespace {

// Case folding for sorted lists and prefix searches: ASCII, the full-width Latin letters and the
// Latin-1 letters compare without regard to case.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 0x20);
  if (c >= u'\uFF21' && c <= u'\uFF3A') return char16_t(c + 0x20);
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case; adding
  // 0x20 would make it equal to the division sign.
  if (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7') return char16_t(c + 0x20);
  return c;
}

// Orders by folded UTF-16 code units, not by a language's rules. When one text begins with the
// other, the shorter comes first: "Ab" against "abc" gives -1.
int CompareFolded(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size test comes first so that a text shorter than the prefix cannot match. An empty prefix
// matches any text.
bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && CompareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

// std::clamp needs its low end not above its high end, but an up-down may hold them reversed. With
// lower 100 and upper 0, a position of 130 becomes 100.
int ClampToRange(const ControlState& state, int pos) {
  const int low = std::min(state.lower, state.upper);
  const int high = std::max(state.lower, state.upper);
  return std::clamp(pos, low, high);
}

std::u16string DecimalText(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// MulDiv's rounding for the small positive products of dialog units.
int Scale(int value, int numerator, int denominator) {
  // Widened before multiplying so the product cannot overflow an int. Halves round away from zero:
  // 7 * 6 / 4 is 10.5, computed as (42 + 2) / 4 = 11, and -7 gives -11.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

bool IsList(ControlKind kind) {
  return kind == ControlKind::ComboBox || kind == ControlKind::ListBox;
}
bool IsRanged(ControlKind kind) {
  return kind == ControlKind::UpDown || kind == ControlKind::Slider;
}

// GetCaption returns a reference, so its empty answer needs an object that outlives the call.
const std::u16string kNoText;

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CDialog::CDialog(const platform::DialogTemplate& dialogTemplate)
    : m_nIDTemplate(dialogTemplate.id), m_pTemplate(&dialogTemplate) {}

CDialog::~CDialog() = default;

// Only the address is kept, so the template must outlive its use here. Controls already made stay
// as they are until CreateDialogWindow runs again.
void CDialog::SetTemplate(const platform::DialogTemplate& dialogTemplate) {
  m_nIDTemplate = dialogTemplate.id;
  m_pTemplate = &dialogTemplate;
}

int CDialog::DoModal() { return platform::CurrentHost().DoModal(*this); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// A refused value returns before EndDialog, so the run goes on and the user can correct it.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(platform::IDOK);
}

void CDialog::OnCancel() { EndDialog(platform::IDCANCEL); }

// TRUE means the command was handled. Combo and list selection changes share the code 1, so an
// override has to tell them apart by nID.
BOOL CDialog::OnCommand(UINT nID, UINT nCode) {
  if (nCode != platform::BN_CLICKED) return FALSE;
  if (nID == UINT(platform::IDOK)) {
    OnOK();
    return TRUE;
  }
  if (nID == UINT(platform::IDCANCEL)) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

// Closes nothing itself: the controls still answer until the host sees HasEnded and destroys the
// window. A second call before then replaces the result.
void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  // Without controls there is nothing to exchange, and the caller gets the same FALSE as for a
  // refused value.
  if (!m_bCreated) return FALSE;
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return dx.HasFailed() ? FALSE : TRUE;
}

const platform::DialogTemplate* CDialog::GetTemplate() const {
  // Only a found template is remembered; after a failed lookup the next call searches again.
  if (!m_pTemplate) m_pTemplate = platform::FindDialogTemplate(m_nIDTemplate);
  return m_pTemplate;
}

const std::u16string& CDialog::GetCaption() const {
  const platform::DialogTemplate* dialogTemplate = GetTemplate();
  return dialogTemplate ? dialogTemplate->caption : kNoText;
}

// --- Controls by id ----------------------------------------------------------------------

ControlState* CDialog::Control(UINT nID) {
  // IDC_STATIC is the id for controls that are not addressed, and also stands for "no buddy", so
  // it must never find one. For other ids the first match in template order wins.
  if (nID == platform::IDC_STATIC) return nullptr;
  for (auto& control : m_controls) {
    if (control.id == nID) return &control;
  }
  return nullptr;
}

const ControlState* CDialog::FindControl(UINT nID) const {
  // The cast only lets both forms share one lookup; Control itself modifies nothing.
  return const_cast<CDialog*>(this)->Control(nID);
}

ControlState* CDialog::ControlOf(UINT nID, ControlKind kind) {
  ControlState* state = Control(nID);
  return state && state->kind == kind ? state : nullptr;
}

const ControlState* CDialog::ControlOf(UINT nID, ControlKind kind) const {
  return const_cast<CDialog*>(this)->ControlOf(nID, kind);
}

ControlState* CDialog::ListControl(UINT nID) {
  ControlState* state = Control(nID);
  return state && IsList(state->kind) ? state : nullptr;
}

const ControlState* CDialog::ListControl(UINT nID) const {
  return const_cast<CDialog*>(this)->ListControl(nID);
}

void CDialog::SetDlgItemText(UINT nID, std::u16string_view text) {
  ControlState* state = Control(nID);
  // Lists keep their text in items and ranged controls have only a position, so both are left
  // alone. The text is not cut at limitText, which binds typing only.
  if (!state || IsList(state->kind) || IsRanged(state->kind)) return;
  state->text = text;
  Changed();
}

std::u16string CDialog::GetDlgItemText(UINT nID) const {
  const ControlState* state = FindControl(nID);
  if (!state) return {};
  // With no choice curSel is -1, which GetItemText answers with an empty string.
  if (state->kind == ControlKind::ComboBox) return GetItemText(nID, state->curSel);
  if (state->kind == ControlKind::ListBox || IsRanged(state->kind)) return {};
  return state->text;
}

void CDialog::SetDlgItemInt(UINT nID, int value) { SetDlgItemText(nID, DecimalText(value)); }

void CDialog::CheckDlgButton(UINT nID, int nCheck) {
  if (ControlState* state = ControlOf(nID, ControlKind::CheckBox)) {
    state->check = nCheck;
    Changed();
  }
}

int CDialog::IsDlgButtonChecked(UINT nID) const {
  const ControlState* state = ControlOf(nID, ControlKind::CheckBox);
  return state ? state->check : 0;
}

void CDialog::LimitText(UINT nID, int nChars) {
  if (ControlState* state = ControlOf(nID, ControlKind::Edit)) {
    // A negative limit becomes 0, meaning no limit. Text already in the edit is not shortened.
    state->limitText = std::max(nChars, 0);
    Changed();
  }
}

int CDialog::AddString(UINT nID, std::u16string_view text) {
  ControlState* state = ListControl(nID);
  if (!state) return platform::CB_ERR;
  const bool sorted =
      (state->kind == ControlKind::ComboBox && (state->style & platform::ComboSort)) ||
      (state->kind == ControlKind::ListBox && (state->style & platform::ListSort));
  auto at = state->items.end();
  if (sorted) {
    // The upper bound puts a new entry after those that compare equal: adding "apple" to "Apple",
    // "pear" gives index 1, and a choice of 1 ("pear") moves to 2.
    at = std::upper_bound(
        state->items.begin(), state->items.end(), text,
        [](std::u16string_view a, const std::u16string& b) { return CompareFolded(a, b) < 0; });
  }
  // Taken before the insertion, which invalidates the iterator.
  const int index = int(at - state->items.begin());
  state->items.insert(at, std::u16string(text));
  // An entry put before the chosen one moves the choice along with its entry.
  if (state->curSel >= index) ++state->curSel;
  Changed();
  return index;
}

void CDialog::ResetContent(UINT nID) {
  if (ControlState* state = ListControl(nID)) {
    state->items.clear();
    state->curSel = -1;
    Changed();
  }
}

int CDialog::GetCount(UINT nID) const {
  const ControlState* state = ListControl(nID);
  return state ? int(state->items.size()) : platform::CB_ERR;
}

// -1 means either that nothing is chosen or that the id is not a combo or list box.
int CDialog::GetCurSel(UINT nID) const {
  const ControlState* state = ListControl(nID);
  return state ? state->curSel : platform::CB_ERR;
}

int CDialog::SetCurSel(UINT nID, int nSelect) {
  ControlState* state = ListControl(nID);
  if (!state) return platform::CB_ERR;
  const bool valid = nSelect >= 0 && nSelect < int(state->items.size());
  state->curSel = valid ? nSelect : -1;
  Changed();
  return valid ? nSelect : platform::CB_ERR;
}

std::u16string CDialog::GetItemText(UINT nID, int nIndex) const {
  const ControlState* state = ListControl(nID);
  if (!state || nIndex < 0 || nIndex >= int(state->items.size())) return {};
  return state->items[std::size_t(nIndex)];
}

int CDialog::FindString(UINT nID, int nStartAfter, std::u16string_view prefix) const {
  const ControlState* state = ListControl(nID);
  if (!state || state->items.empty()) return platform::CB_ERR;
  const int count = int(state->items.size());
  // The search starts one past nStartAfter and wraps, so that entry is tried last: with 4 entries
  // and nStartAfter 2 the order is 3, 0, 1, 2. After the last entry, first equals count and the
  // modulo brings it back to 0.
  const int first = (nStartAfter < 0 || nStartAfter >= count) ? 0 : nStartAfter + 1;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    if (StartsWithFolded(state->items[std::size_t(index)], prefix)) return index;
  }
  return platform::CB_ERR;
}

int CDialog::SelectString(UINT nID, int nStartAfter, std::u16string_view prefix) {
  const int index = FindString(nID, nStartAfter, prefix);
  if (index != platform::CB_ERR) SetCurSel(nID, index);
  return index;
}

void CDialog::SetRange(UINT nID, int nLower, int nUpper) {
  ControlState* state = Control(nID);
  if (!state || !IsRanged(state->kind)) return;
  state->lower = nLower;
  state->upper = nUpper;
  // A slider keeps its thumb inside; an up-down keeps its position until it is next set.
  if (state->kind == ControlKind::Slider) state->pos = ClampToRange(*state, state->pos);
  Changed();
}

// For an unknown id or another kind the outputs are left untouched, so callers should set them
// beforehand. Either pointer may be null.
void CDialog::GetRange(UINT nID, int* pLower, int* pUpper) const {
  const ControlState* state = FindControl(nID);
  if (!state || !IsRanged(state->kind)) return;
  if (pLower) *pLower = state->lower;
  if (pUpper) *pUpper = state->upper;
}

int CDialog::SetPos(UINT nID, int nPos) {
  ControlState* state = Control(nID);
  if (!state || !IsRanged(state->kind)) return 0;
  // Read before anything is written, because GetPos may take the number from the buddy's text,
  // which is overwritten below.
  const int previous = GetPos(nID);
  state->pos = ClampToRange(*state, nPos);
  if (state->kind == ControlKind::UpDown && (state->style & platform::UpDownSetBuddyInt)) {
    if (ControlState* buddy = Control(state->buddyId)) buddy->text = DecimalText(state->pos);
  }
  Changed();
  return previous;
}

int CDialog::GetPos(UINT nID) const {
  const ControlState* state = FindControl(nID);
  if (!state || !IsRanged(state->kind)) return 0;
  if (state->kind == ControlKind::UpDown && (state->style & platform::UpDownSetBuddyInt)) {
    int value = 0;
    if (const ControlState* buddy = FindControl(state->buddyId);
        buddy && platform::ParseDialogInt(buddy->text, &value)) {
      // Clamped for the answer only; neither the buddy's text nor pos changes. With a range of 0
      // to 10 and "25" typed, this returns 10 and the edit still shows 25.
      return ClampToRange(*state, value);
    }
  }
  return state->pos;
}

platform::CRect CDialog::GetDlgItemRect(UINT nID) const {
  const ControlState* state = FindControl(nID);
  return state ? state->rect : platform::CRect();
}

// Scales the far edges rather than the width and height, so that neighbouring controls meet
// without gaps. With a base of 6, x 1 and cx 1 give edges 2 and 3, whereas adding a scaled width
// would end at 4.
platform::CRect CDialog::MapDialogRect(const platform::DialogRect& rect) const {
  return platform::CRect(Scale(rect.x, m_cxBaseUnit, 4), Scale(rect.y, m_cyBaseUnit, 8),
                         Scale(rect.x + rect.cx, m_cxBaseUnit, 4),
                         Scale(rect.y + rect.cy, m_cyBaseUnit, 8));
}

// Records the id without checking it and does not raise the state serial, so a host has to read
// GetFocusId to notice the move.
void CDialog::GotoDlgCtrl(UINT nID) { m_nFocusId = nID; }

// --- Host side ---------------------------------------------------------------------------

void CDialog::SetDialogBaseUnits(int cxBase, int cyBase) {
  // Values of zero or less keep the current unit. Rectangles are computed at creation, so a later
  // change does not move existing controls.
  if (cxBase > 0) m_cxBaseUnit = cxBase;
  if (cyBase > 0) m_cyBaseUnit = cyBase;
}

BOOL CDialog::CreateDialogWindow() {
  const platform::DialogTemplate* dialogTemplate = GetTemplate();
  if (!dialogTemplate) return FALSE;
  m_controls.clear();
  m_controls.reserve(dialogTemplate->controls.size());
  for (const auto& item : dialogTemplate->controls) {
    ControlState state;
    state.id = item.id;
    state.kind = item.kind;
    state.style = item.style;
    state.rect = MapDialogRect(item.rect);
    state.visible = (item.style & platform::StyleHidden) == 0;
    state.enabled = (item.style & platform::StyleDisabled) == 0;
    if (!IsList(item.kind) && !IsRanged(item.kind)) state.text = item.text;
    state.limitText = item.limitText;
    if (item.kind == ControlKind::UpDown) {
      // The system's own default range: its up arrow lowers the value until a range is set.
      state.lower = 100;
      state.upper = 0;
      // The buddy is the control made just before this one, so the order in the template matters.
      // An up-down that comes first gets none.
      if ((item.style & platform::UpDownAutoBuddy) && !m_controls.empty())
        state.buddyId = m_controls.back().id;
    }
    m_controls.push_back(std::move(state));
  }
  m_bCreated = true;
  // Clears what an earlier run left, so the same dialog object can run again. The result stays -1
  // unless EndDialog is called.
  m_bEnded = false;
  m_nModalResult = -1;
  m_nFocusId = platform::IDC_STATIC;
  Changed();
  return TRUE;
}

void CDialog::DestroyWindow() {
  if (!m_bCreated) return;
  // Runs while m_bCreated is still set and the controls exist, so an override can still read them
  // or call UpdateData.
  OnDestroy();
  m_controls.clear();
  m_bCreated = false;
  Changed();
}

BOOL CDialog::BeginModalRun() {
  if (!CreateDialogWindow()) return FALSE;
  OnInitDialog();
  return TRUE;
}

int CDialog::EndModalRun() {
  DestroyWindow();
  // DestroyWindow leaves the result alone, so it can be read after the controls are gone.
  return m_nModalResult;
}

// --- What a user does --------------------------------------------------------------------

const platform::ControlUse& platform::UseOf(ControlKind kind) {
  for (const ControlUse& use : kControlUses)
    if (use.kind == kind) return use;
  // Static because a reference to it is returned. A kind absent from the table thus takes no
  // action at all.
  static constexpr ControlUse kNothing{ControlKind::Static, "control", UserAction::None,
                                       UserAction::None};
  return kNothing;
}

bool platform::Allows(ControlKind kind, UserAction action) {
  const ControlUse& use = UseOf(kind);
  // None marks an empty slot in the table; without the first test it would count as allowed for
  // kinds such as static text.
  return action != UserAction::None && (use.value == action || use.press == action);
}

ControlState* CDialog::UserControl(UINT nID, platform::UserAction action) {
  ControlState* state = Control(nID);
  if (!state || !state->enabled || !state->visible || !platform::Allows(state->kind, action))
    return nullptr;
  return state;
}

// TRUE says that the control takes the action, not that something changed: an entry index out of
// range still gives TRUE.
BOOL CDialog::UserAct(UINT nID, const platform::UserInput& input) {
  using platform::UserAction;
  const ControlState* state = UserControl(nID, input.action);
  if (!state) return FALSE;
  switch (input.action) {
    case UserAction::Type: UserSetText(nID, input.text); break;
    case UserAction::Check:
      // A user clicks only a box that shows the other state.
      if (state->check != (input.value != 0 ? 1 : 0)) UserClick(nID);
      break;
    case UserAction::Choose: UserSelect(nID, input.value); break;
    case UserAction::Move: UserSetPos(nID, input.value); break;
    case UserAction::Click: UserClick(nID); break;
    case UserAction::DoubleClick: UserDoubleClick(nID); break;
    case UserAction::None: return FALSE;
  }
  return TRUE;
}

void CDialog::UserSetText(UINT nID, std::u16string_view text) {
  ControlState* state = UserControl(nID, platform::UserAction::Type);
  if (!state) return;
  if (state->limitText > 0 && text.size() > std::size_t(state->limitText))
    text = text.substr(0, std::size_t(state->limitText));
  // Compared after the cut, so typing beyond a full edit sends no EN_CHANGE: with limit 3, "abcd"
  // over "abc" changes nothing.
  if (state->text == text) return;
  state->text = text;
  Changed();
  OnCommand(nID, platform::EN_CHANGE);
}

void CDialog::UserClick(UINT nID) {
  ControlState* state = UserControl(nID, platform::UserAction::Click);
  if (!state) return;
  // An automatic box toggles before the notification, so the handler sees the new state. Other
  // boxes only notify and leave the change to the handler.
  if (state->kind == ControlKind::CheckBox && (state->style & platform::CheckAuto)) {
    state->check = state->check == 1 ? 0 : 1;
    Changed();
  }
  OnCommand(nID, platform::BN_CLICKED);
}

void CDialog::UserSelect(UINT nID, int nIndex) {
  ControlState* state = UserControl(nID, platform::UserAction::Choose);
  if (!state) return;
  if (nIndex < 0 || nIndex >= int(state->items.size())) return;
  // Choosing the entry already chosen still notifies. A list box without ListNotify changes
  // silently.
  state->curSel = nIndex;
  Changed();
  if (state->kind == ControlKind::ComboBox) {
    OnCommand(nID, platform::CBN_SELCHANGE);
  } else if (state->style & platform::ListNotify) {
    OnCommand(nID, platform::LBN_SELCHANGE);
  }
}

void CDialog::UserSetPos(UINT nID, int nPos) {
  ControlState* state = UserControl(nID, platform::UserAction::Move);
  if (!state) return;
  // Everything needed later is copied first, since a handler called below may rebuild the controls
  // and leave state dangling.
  const UINT buddyId = state->buddyId;
  const std::u16string buddyText = GetDlgItemText(buddyId);
  const ControlKind kind = state->kind;
  // The defaults are opposite: a slider is horizontal unless styled vertical, an up-down vertical
  // unless styled horizontal.
  const bool vertical = kind == ControlKind::Slider
                            ? (state->style & platform::SliderVertical) != 0
                            : (state->style & platform::UpDownHorizontal) == 0;
  SetPos(nID, nPos);
  // The buddy is notified only if its text really changed, and before the scroll handler. The
  // scroll handler runs even when the position was already at its limit.
  if (kind == ControlKind::UpDown && FindControl(buddyId) && GetDlgItemText(buddyId) != buddyText) {
    OnCommand(buddyId, platform::EN_CHANGE);
  }
  if (vertical) {
    OnVScroll(nID);
  } else {
    OnHScroll(nID);
  }
}

void CDialog::UserDoubleClick(UINT nID) {
  ControlState* state = UserControl(nID, platform::UserAction::DoubleClick);
  if (!state) return;
  // The choice is not touched here, so a handler reading GetCurSel gets the entry chosen earlier.
  if (state->style & platform::ListNotify) OnCommand(nID, platform::LBN_DBLCLK);
}
