/*
 * Shows headings as indented rows and turns the chosen row back into a display line; rows and
 * m_headings share one order, so one index serves both.
 */
#include "dialogs/ContentsDlg.h"

#include <algorithm>
#include <utility>

#include "resources/DialogTemplates.h"

namespace res = resources;

namespace {

std::vector<std::u16string> EntryTexts(const std::vector<aozora::Heading>& headings) {
  std::vector<std::u16string> texts;
  for (const aozora::Heading& heading : headings) texts.push_back(CContentsDlg::EntryText(heading));
  return texts;
}

}  // namespace

// The base is built before m_headings, so the texts are made before the headings are moved away.
CContentsDlg::CContentsDlg(std::vector<aozora::Heading> headings)
    : CChoiceListDlg(res::IDD_CONTENTS, res::IDC_CONTENTS_LIST, EntryTexts(headings)),
      m_headings(std::move(headings)) {}

std::u16string CContentsDlg::EntryText(const aozora::Heading& heading) {
  // Levels outside 1 to 3 are held there: level 2 gives one space, level 5 two.
  const int depth = std::clamp(heading.level, 1, 3) - 1;
  return std::u16string(static_cast<std::size_t>(depth), u'　') + heading.text;
}

void CContentsDlg::OnOK() {
  CChoiceListDlg::OnOK();
  m_nChosenLine = m_nChosen >= 0 ? m_headings[m_nChosen].line : -1;
}
