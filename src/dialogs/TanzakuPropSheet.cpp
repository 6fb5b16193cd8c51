/*
 * Runs a sheet over two pages it owns, added just before the run.
 */
#include "dialogs/TanzakuPropSheet.h"

#include <utility>

CTanzakuPropSheet::CTanzakuPropSheet(std::u16string caption)
    : CPropertySheet(std::move(caption), 0) {}

int CTanzakuPropSheet::DoModal() {
  AddPage(&m_pageDisp);
  AddPage(&m_pageFont);
  return CPropertySheet::DoModal();
}
