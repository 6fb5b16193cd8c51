#include "dialogs/StaleSettingsDlg.h"

#include <cstdint>
#include <string>
#include <vector>

#include "document/Bookmarks.h"
#include "document/EncodingChoice.h"
#include "document/SettingsStore.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "resources/DialogTemplates.h"

namespace res = resources;

CStaleSettingsDlg::CStaleSettingsDlg() : CDialog(res::IDD_STALE_SETTINGS) {}

bool CStaleSettingsDlg::IsReservedName(std::u16string_view name) {
  return name == u"Default" || name == settings::kDefaultValName ||
         settings::IsAppSettingName(name);
}

void CStaleSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, res::IDC_STALE_LIST, m_listStale);
}

BOOL CStaleSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return TRUE;
  // Read once and whole: the store may hold thousands of records, named by full paths far longer
  // than the handheld's 256-unit names.
  const auto names = key->ValueNames();
  key->Close();
  if (!names) return TRUE;
  for (const std::u16string& name : *names) {
    if (IsReservedName(name)) continue;
    if (!platform::PathExists(name)) m_listStale.AddString(name);
  }
  return TRUE;
}

void CStaleSettingsDlg::OnOK() {
  const int count = m_listStale.GetCount();
  if (count > 0) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) names.push_back(m_listStale.GetText(i));
    if (auto key = platform::RegKey::OpenFullAccess(settings::kAppKey)) {
      // A value that cannot be deleted is left; the others still go.
      for (const std::u16string& name : names) key->DeleteValue(name);
      key->Close();
    }
    // The encoding chosen for a book and its bookmarks go with its record.
    DeleteEncodingChoices(names);
    DeleteBookmarks(names);
  }
  CDialog::OnOK();
}

BOOL CStaleSettingsDlg::OnCommand(UINT nID, UINT nCode) {
  if (nID == res::IDC_STALE_LIST && nCode == platform::LBN_DBLCLK) {
    OnDblClkList();
    return TRUE;
  }
  return CDialog::OnCommand(nID, nCode);
}

void CStaleSettingsDlg::OnDblClkList() {
  const int selected = m_listStale.GetCurSel();
  if (selected < 0) return;
  platform::AfxMessageBox(m_listStale.GetText(selected), platform::MB_OK);
}
