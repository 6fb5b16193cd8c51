#pragma once
// Control objects a dialog keeps as members and binds with DDX_Control: each names one control
// of its dialog by id and forwards to the dialog's by-id operations. Until bound (a page never
// shown) every operation does nothing and returns the failure value.
#include <string>
#include <string_view>

#include "platform/Dialog.h"

class CDlgItem {
 public:
  void Attach(CDialog* pDialog, UINT nID);
  bool IsAttached() const { return m_pDialog != nullptr && m_pDialog->IsWindow(); }
  UINT GetDlgCtrlID() const { return m_nID; }
  CDialog* GetParent() const { return m_pDialog; }

  // The control's rectangle in its dialog's client pixels.
  platform::CRect GetRectInParent() const;

 protected:
  CDialog* m_pDialog = nullptr;  // borrowed: the dialog holds the control object
  UINT m_nID = platform::IDC_STATIC;
};

class CStatic : public CDlgItem {};

class CButton : public CDlgItem {
 public:
};

class CEdit : public CDlgItem {
 public:
};

// What combo and list boxes share: their entries and the choice among them.
class CListItem : public CDlgItem {
 public:
  int AddString(std::u16string_view text);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);

 protected:
  std::u16string EntryText(int nIndex) const;
};

class CComboBox : public CListItem {
 public:
  std::u16string GetLBText(int nIndex) const { return EntryText(nIndex); }
  int SelectString(int nStartAfter, std::u16string_view prefix);
};

class CListBox : public CListItem {
 public:
  std::u16string GetText(int nIndex) const { return EntryText(nIndex); }
};

class CSpinButtonCtrl : public CDlgItem {
 public:
  // The up arrow moves from nLower towards nUpper.
  void SetRange(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  int SetPos(int nPos);
  int GetPos() const;
  UINT GetBuddyId() const;
};

class CSliderCtrl : public CDlgItem {
 public:
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void SetPos(int nPos);
  int GetPos() const;
};
