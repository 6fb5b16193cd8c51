/*
 * Shows the layout code as two combo boxes and joins them again when the page is destroyed. The
 * boxes are filled and selected in OnInitDialog and read in OnDestroy, outside the data exchange,
 * which carries just the kinsoku area as a value. The order of entries matters, since an entry's
 * index is what gets stored.
 */
#include "dialogs/PropDisp.h"

#include "resources/DialogTemplates.h"

namespace res = resources;

CPropDisp::CPropDisp() : CPropertyPage(res::IDD_PROP_DISP) {}

BOOL CPropDisp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The entry's index is the value: layout = 3 x direction + orientation.
  m_comboDirection.AddString(u"横書き表示");
  m_comboDirection.AddString(u"縦書き表示");
  m_comboOrientation.AddString(u"通常の画面位置");
  m_comboOrientation.AddString(u"画面の右側を下に");
  m_comboOrientation.AddString(u"画面の左側を下に");
  m_comboDocType.AddString(u"通常のテキスト");
  m_comboDocType.AddString(u"Tanzaku形式");
  m_comboDocType.AddString(u"青空文庫テキスト");
  m_comboDocType.AddString(u"青空文庫（注記）");
  // Layout 4 splits into 4 / 3 = 1, vertical, and 4 % 3 = 1, right side down; OnDestroy rebuilds
  // it as 3 x 1 + 1.
  m_comboDirection.SetCurSel(m_nLayout / 3);
  m_comboOrientation.SetCurSel(m_nLayout % 3);
  m_comboDocType.SetCurSel(m_nDocType);
  for (std::u16string_view label : kEncodingChoiceLabels) m_comboEncoding.AddString(label);
  m_comboEncoding.SetCurSel(static_cast<int>(m_encoding));
  m_spinKinsokuArea.SetRange(0, kMaxKinsokuArea);
  return TRUE;
}

void CPropDisp::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, res::IDC_ORIENTATION, m_comboOrientation);
  DDX_Control(pDX, res::IDC_DIRECTION, m_comboDirection);
  DDX_Control(pDX, res::IDC_KINSOKU_SPIN, m_spinKinsokuArea);
  DDX_Control(pDX, res::IDC_DOC_TYPE, m_comboDocType);
  DDX_Control(pDX, res::IDC_ENCODING, m_comboEncoding);
  DDX_Text(pDX, res::IDC_KINSOKU_AREA, m_nKinsokuArea);
  DDV_MinMaxInt(pDX, m_nKinsokuArea, 0, kMaxKinsokuArea);
}

void CPropDisp::OnDestroy() {
  CPropertyPage::OnDestroy();
  m_nLayout = 3 * m_comboDirection.GetCurSel() + m_comboOrientation.GetCurSel();
  m_nDocType = m_comboDocType.GetCurSel();
  // No selection gives a negative index, which like 0 or one past the labels ends as kAuto, so the
  // cast only sees an index that has a label.
  const int encoding = m_comboEncoding.GetCurSel();
  m_encoding = encoding > 0 && encoding < int(std::size(kEncodingChoiceLabels))
                   ? EncodingChoice(encoding)
                   : EncodingChoice::kAuto;
}
