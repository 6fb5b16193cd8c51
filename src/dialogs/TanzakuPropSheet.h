#pragma once
// The document-settings sheet (文書設定): its display page, then its font page. Built on the
// stack of the command; the caller fills every page member before the run.
#include <string>

#include "dialogs/PropDisp.h"
#include "dialogs/PropFont.h"
#include "platform/PropertySheet.h"

class CTanzakuPropSheet : public CPropertySheet {
 public:
  explicit CTanzakuPropSheet(std::u16string caption);

  // Adds the pages, display first, and runs the sheet: IDOK or IDCANCEL (-1 when it cannot be
  // made).
  int DoModal() override;

  CPropDisp m_pageDisp;
  CPropFont m_pageFont;
};
