/*
 * Thin handles that let code work with one dialog control as an object. Each holds a dialog
 * pointer and an id set by Attach and forwards its calls to the dialog, which owns the state;
 * unattached, they return a failure or empty value or do nothing.
 */
#include "platform/DialogControls.h"

// Borrows the dialog, which must outlive the handle's use. The id is not checked here; a wrong one
// shows up as failure values from later calls.
void CDlgItem::Attach(CDialog* pDialog, UINT nID) {
  m_pDialog = pDialog;
  m_nID = nID;
}

platform::CRect CDlgItem::GetRectInParent() const {
  return IsAttached() ? m_pDialog->GetDlgItemRect(m_nID) : platform::CRect();
}

// CB_ERR and LB_ERR are the same failure value.
static_assert(platform::CB_ERR == platform::LB_ERR);

int CListItem::AddString(std::u16string_view text) {
  return IsAttached() ? m_pDialog->AddString(m_nID, text) : platform::CB_ERR;
}

// An unattached handle gives -1, not 0, so a failure differs from an empty list.
int CListItem::GetCount() const {
  return IsAttached() ? m_pDialog->GetCount(m_nID) : platform::CB_ERR;
}

int CListItem::GetCurSel() const {
  return IsAttached() ? m_pDialog->GetCurSel(m_nID) : platform::CB_ERR;
}

int CListItem::SetCurSel(int nSelect) {
  return IsAttached() ? m_pDialog->SetCurSel(m_nID, nSelect) : platform::CB_ERR;
}

std::u16string CListItem::EntryText(int nIndex) const {
  return IsAttached() ? m_pDialog->GetItemText(m_nID, nIndex) : std::u16string();
}

int CComboBox::SelectString(int nStartAfter, std::u16string_view prefix) {
  return IsAttached() ? m_pDialog->SelectString(m_nID, nStartAfter, prefix) : platform::CB_ERR;
}

void CSpinButtonCtrl::SetRange(int nLower, int nUpper) {
  if (IsAttached()) m_pDialog->SetRange(m_nID, nLower, nUpper);
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const {
  // Zeroed first because the dialog leaves the outputs untouched when the id is not a ranged
  // control.
  nLower = nUpper = 0;
  if (IsAttached()) m_pDialog->GetRange(m_nID, &nLower, &nUpper);
}

int CSpinButtonCtrl::SetPos(int nPos) { return IsAttached() ? m_pDialog->SetPos(m_nID, nPos) : 0; }

int CSpinButtonCtrl::GetPos() const { return IsAttached() ? m_pDialog->GetPos(m_nID) : 0; }

// IDC_STATIC covers an unattached handle, an unknown id and an up-down without a buddy alike.
UINT CSpinButtonCtrl::GetBuddyId() const {
  if (!IsAttached()) return platform::IDC_STATIC;
  const platform::ControlState* state = m_pDialog->FindControl(m_nID);
  return state ? state->buddyId : platform::IDC_STATIC;
}

// The unnamed third argument has no effect.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL) {
  if (IsAttached()) m_pDialog->SetRange(m_nID, nMin, nMax);
}

void CSliderCtrl::SetPos(int nPos) {
  if (IsAttached()) m_pDialog->SetPos(m_nID, nPos);
}

int CSliderCtrl::GetPos() const { return IsAttached() ? m_pDialog->GetPos(m_nID) : 0; }
