/*
 * Moves values between a dialog's controls and variables, one control per call, and checks what
 * was read. Every step shares one CDataExchange, whose m_bSaveAndValidate picks the direction:
 * true reads the controls, false fills them. A DDX_ step records its control before touching it,
 * and Fail sends the focus to that control, so a DDV_ check has to follow directly on the step
 * that read its value. Once Fail has run, Skip turns the remaining steps into no-ops.
 */
#include "platform/DataExchange.h"

#include <climits>
#include <string>

#include "platform/Dialog.h"
#include "platform/DialogControls.h"
#include "platform/FrameworkText.h"
#include "platform/Host.h"

namespace platform {

bool ParseDialogInt(std::u16string_view text, int* value) {
  std::size_t i = 0;
  const auto blank = [&](std::size_t at) {
    return at < text.size() && (text[at] == u' ' || text[at] == u'\t');
  };
  while (blank(i)) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const std::size_t digitsStart = i;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // One more than INT_MAX is let through because "-2147483648" has that magnitude. Leaving
    // inside the loop also keeps a long row of digits from overflowing the long long.
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (i == digitsStart) return false;
  while (blank(i)) ++i;
  // Anything left after the trailing blanks refuses the text: "12 " is 12, but "12 3" stops at the
  // 3.
  if (i != text.size()) return false;
  const long long result = negative ? -magnitude : magnitude;
  // Catches "2147483648" without a minus, which the looser bound in the loop accepts.
  if (result < INT_MIN || result > INT_MAX) return false;
  *value = static_cast<int>(result);
  return true;
}

}  // namespace platform

namespace {

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The framework's message with %1 (and %2) filled in.
std::u16string Format(std::u16string_view pattern, int first, int second = 0) {
  std::u16string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign before any other character, or at the very end, is copied as it stands.
    if (pattern[i] == u'%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == u'1' || pattern[i + 1] == u'2')) {
      text += Decimal(pattern[i + 1] == u'1' ? first : second);
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

bool Skip(CDataExchange* pDX) { return pDX->HasFailed() || pDX->m_pDlgWnd == nullptr; }

}  // namespace

CDataExchange::CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

void CDataExchange::PrepareCtrl(UINT nID) {
  m_idLastControl = nID;
  m_bEditLastControl = FALSE;
}

void CDataExchange::PrepareEditCtrl(UINT nID) {
  m_idLastControl = nID;
  m_bEditLastControl = TRUE;
}

void CDataExchange::Fail() {
  m_bFailed = true;
  if (m_pDlgWnd) m_pDlgWnd->GotoDlgCtrl(m_idLastControl);
}

void DDX_Text(CDataExchange* pDX, UINT nIDC, int& value) {
  if (Skip(pDX)) return;
  pDX->PrepareEditCtrl(nIDC);
  if (!pDX->m_bSaveAndValidate) {
    pDX->m_pDlgWnd->SetDlgItemInt(nIDC, value);
    return;
  }
  // Read into a local first, so a refused text leaves the caller's value unchanged.
  int read = 0;
  if (!platform::ParseDialogInt(pDX->m_pDlgWnd->GetDlgItemText(nIDC), &read)) {
    platform::AfxMessageBox(platform::GetFrameworkText(platform::FrameworkText::kEnterInteger));
    pDX->Fail();
    return;
  }
  value = read;
}

void DDX_Text(CDataExchange* pDX, UINT nIDC, std::u16string& value) {
  if (Skip(pDX)) return;
  pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = pDX->m_pDlgWnd->GetDlgItemText(nIDC);
  } else {
    pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
  }
}

void DDX_Check(CDataExchange* pDX, UINT nIDC, int& value) {
  if (Skip(pDX)) return;
  pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC);
  } else {
    pDX->m_pDlgWnd->CheckDlgButton(nIDC, value < 0 || value > 2 ? 0 : value);
  }
}

void DDX_CBIndex(CDataExchange* pDX, UINT nIDC, int& index) {
  if (Skip(pDX)) return;
  pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    index = pDX->m_pDlgWnd->GetCurSel(nIDC);
  } else {
    pDX->m_pDlgWnd->SetCurSel(nIDC, index);
  }
}

void DDX_Slider(CDataExchange* pDX, UINT nIDC, int& value) {
  if (Skip(pDX)) return;
  pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = pDX->m_pDlgWnd->GetPos(nIDC);
  } else {
    pDX->m_pDlgWnd->SetPos(nIDC, value);
  }
}

// Attaches in both directions, as no value is moved.
void DDX_Control(CDataExchange* pDX, UINT nIDC, CDlgItem& control) {
  if (Skip(pDX)) return;
  pDX->PrepareCtrl(nIDC);
  control.Attach(pDX->m_pDlgWnd, nIDC);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (Skip(pDX) || !pDX->m_bSaveAndValidate) return;
  if (value < minVal || value > maxVal) {
    platform::AfxMessageBox(
        Format(platform::GetFrameworkText(platform::FrameworkText::kEnterIntegerBetween), minVal,
               maxVal),
        platform::MB_ICONWARNING);
    pDX->Fail();
  }
}

void DDV_MaxChars(CDataExchange* pDX, const std::u16string& value, int nChars) {
  if (Skip(pDX)) return;
  if (!pDX->m_bSaveAndValidate) {
    // Only an edit has a typing limit; the flag is set when the step before was a DDX_Text and
    // cleared by the other kinds.
    if (pDX->m_bEditLastControl) pDX->m_pDlgWnd->LimitText(pDX->m_idLastControl, nChars);
    return;
  }
  // A negative limit counts as 0; converted directly to size_t it would become huge and let every
  // text pass. The size is in UTF-16 units, so a surrogate pair counts as two.
  if (value.size() > std::size_t(nChars < 0 ? 0 : nChars)) {
    platform::AfxMessageBox(
        Format(platform::GetFrameworkText(platform::FrameworkText::kEnterNoMoreThanChars), nChars),
        platform::MB_ICONWARNING);
    pDX->Fail();
  }
}
