#include "dialogs/PropFont.h"

#include <vector>

#include "platform/Font.h"
#include "platform/FontEngine.h"
#include "platform/Gdi.h"
#include "platform/Utf.h"
#include "resources/DialogTemplates.h"

namespace res = resources;

namespace {

struct Range {
  int low;
  int high;
};
constexpr Range kFontSize{CPropFont::kMinFontSize, CPropFont::kMaxFontSize};
constexpr Range kLineSpacing{0, 24};
constexpr Range kRubySize{5, 12};
constexpr Range kRubyGap{0, 3};

// The family fontconfig draws `face` with, as the page view asks for it; empty when none.
std::u16string DrawnFamily(const std::u16string& face, BOOL bBold) {
  constexpr int kProbeHeight = 16;  // outline faces match the same at every size
  platform::LOGFONT request;
  request.lfHeight = kProbeHeight;
  request.lfWeight = bBold ? platform::FW_BOLD : platform::FW_NORMAL;
  platform::SetFaceName(request, face);
  platform::CFont font;
  if (!font.CreateFontIndirect(request)) return {};
  return platform::Utf8ToUtf16(font.Instance()->FamilyName());
}

}  // namespace

CPropFont::CPropFont() : CPropertyPage(res::IDD_PROP_FONT) {}

BOOL CPropFont::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The up arrow raises each value.
  m_spinFontSize.SetRange(kFontSize.low, kFontSize.high);
  m_spinRubyGap.SetRange(kRubyGap.low, kRubyGap.high);
  m_spinRubySize.SetRange(kRubySize.low, kRubySize.high);
  m_spinLineSpacing.SetRange(kLineSpacing.low, kLineSpacing.high);
  FillFaceList();
  return TRUE;
}

void CPropFont::FillFaceList() {
  // Made anew each time the page opens; nothing else needs the list.
  const std::vector<std::u16string> faceNames = platform::EnumFontFamilies();
  for (const std::u16string& name : faceNames) {
    // "@" names are the vertical variants of a family, not faces of their own.
    if (!name.empty() && name[0] != u'@') m_comboFace.AddString(name);
  }
  // A prefix match without regard to case, from the second entry on and the first one last. An
  // empty name would match any entry, so it goes to the drawn family below.
  if (!m_strFontFace.empty() && m_comboFace.SelectString(0, m_strFontFace) != platform::CB_ERR)
    return;
  // No name, or one not installed (the default "ＭＳ ゴシック" never is): show the family the
  // page is drawn with. Only the user's own choice replaces the name itself.
  const std::u16string drawn = DrawnFamily(m_strFontFace, m_bBold);
  if (drawn.empty()) return;
  for (int i = 0; i < m_comboFace.GetCount(); ++i) {
    if (m_comboFace.GetLBText(i) == drawn) {
      m_comboFace.SetCurSel(i);
      return;
    }
  }
}

void CPropFont::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, res::IDC_FONT_FACE, m_comboFace);
  DDX_Control(pDX, res::IDC_FONT_INFO, m_staticFontInfo);
  DDX_Control(pDX, res::IDC_LINE_SPACING_SPIN, m_spinLineSpacing);
  DDX_Control(pDX, res::IDC_RUBY_SIZE_SPIN, m_spinRubySize);
  DDX_Control(pDX, res::IDC_RUBY_GAP_SPIN, m_spinRubyGap);
  DDX_Control(pDX, res::IDC_FONT_SIZE_SPIN, m_spinFontSize);
  DDX_Check(pDX, res::IDC_BOLD, m_bBold);
  DDX_Text(pDX, res::IDC_LINE_SPACING, m_nLineSpacing);
  DDV_MinMaxInt(pDX, m_nLineSpacing, kLineSpacing.low, kLineSpacing.high);
  DDX_Text(pDX, res::IDC_FONT_SIZE, m_nFontSize);
  DDV_MinMaxInt(pDX, m_nFontSize, kFontSize.low, kFontSize.high);
  DDX_Check(pDX, res::IDC_SHOW_RUBY, m_bShowRuby);
  DDX_Text(pDX, res::IDC_RUBY_SIZE, m_nRubySize);
  DDV_MinMaxInt(pDX, m_nRubySize, kRubySize.low, kRubySize.high);
  DDX_Text(pDX, res::IDC_RUBY_GAP, m_nRubyGap);
  DDV_MinMaxInt(pDX, m_nRubyGap, kRubyGap.low, kRubyGap.high);
}

BOOL CPropFont::OnCommand(UINT nID, UINT nCode) {
  if (nID == res::IDC_FONT_FACE && nCode == platform::CBN_SELCHANGE) {
    if (const int sel = m_comboFace.GetCurSel(); sel != platform::CB_ERR)
      m_strFontFace = m_comboFace.GetLBText(sel);
    return TRUE;
  }
  return CPropertyPage::OnCommand(nID, nCode);
}
