#pragma once
// The framework's data exchange between a dialog's controls and its members. DoDataExchange
// lists DDX_ steps (each moves one value, in the direction of m_bSaveAndValidate) and DDV_ steps
// (each checks the value the step before it read). The first refused value is shown in a message
// box with the application's name as caption, and every later step of that exchange does nothing.
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"
#include "platform/Types.h"

class CDialog;
class CDlgItem;

namespace platform {

// An integer as the framework reads one from an edit: blanks (space, tab) around an optional
// sign and decimal digits. No digit, anything else, or a value outside int is not an integer.
bool ParseDialogInt(std::u16string_view text, int* value);

}  // namespace platform

class CDataExchange {
 public:
  CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate);

  // Names the control the following steps use; a DDV_ checks the value of the last one.
  void PrepareCtrl(UINT nID);
  void PrepareEditCtrl(UINT nID);
  // Ends the exchange as refused: the dialog keeps the focus on the last control and stays open.
  void Fail();
  bool HasFailed() const { return m_bFailed; }

  BOOL m_bSaveAndValidate;
  CDialog* m_pDlgWnd;  // borrowed
  UINT m_idLastControl = platform::IDC_STATIC;
  BOOL m_bEditLastControl = FALSE;

 private:
  bool m_bFailed = false;
};

// Text of an edit as a signed integer: "Please enter an integer." when it is not one.
void DDX_Text(CDataExchange* pDX, UINT nIDC, int& value);
void DDX_Text(CDataExchange* pDX, UINT nIDC, std::u16string& value);
// 0 or 1 (a stored value outside 0 to 2 loads as 0).
void DDX_Check(CDataExchange* pDX, UINT nIDC, int& value);
// The index of the chosen entry, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, UINT nIDC, int& index);
void DDX_Slider(CDataExchange* pDX, UINT nIDC, int& value);
// Binds a control object to the dialog's control of this id.
void DDX_Control(CDataExchange* pDX, UINT nIDC, CDlgItem& control);

// On saving: "Please enter an integer between %1 and %2." when outside [minVal, maxVal].
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
// On saving: "Please enter no more than %1 characters." for a longer text. On loading it limits
// what the user can type into the edit before it.
void DDV_MaxChars(CDataExchange* pDX, const std::u16string& value, int nChars);
