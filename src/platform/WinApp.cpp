/*
 * Runs an application from start to exit and carries its profile settings, document opening and
 * framework commands. The run goes from StartApplication through the host's message loop to
 * EndApplication, which a failed start reaches directly. Command handling turns an id into a new
 * document, a recent file or the closing of the main window, and documents are opened through the
 * single document template. Profile calls build the registry path and open the section's key anew
 * each time, so SetRegistryKey has to come before the first of them.
 */
#include "platform/WinApp.h"

#include <vector>

#include "platform/FullPath.h"
#include "platform/Host.h"
#include "platform/RegValue.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

// The framework names documents by their full path: links are left as they are.
std::u16string AfxFullPath(const std::u16string& path) {
  return platform::Utf8ToUtf16(platform::FullPath(platform::Utf16ToUtf8(path)));
}

CWinApp::CWinApp(std::u16string strAppName)
    : m_strAppName(std::move(strAppName)), m_pPrevious(g_app) {
  g_app = this;
  platform::SetAppName(m_strAppName);
}

CWinApp::~CWinApp() {
  // Released while g_app still points here, so code run by the template's destruction can reach
  // this object through AfxGetApp.
  m_pDocTemplate.reset();
  if (g_app == this) g_app = m_pPrevious;
}

CWinApp* AfxGetApp() { return g_app; }

std::u16string CWinApp::GetAppKeyPath() const {
  return u"Software\\" + m_strRegistryKey + u"\\" + m_strAppName;
}

std::u16string CWinApp::GetProfileString(std::u16string_view section, std::u16string_view entry,
                                         std::u16string_view defaultValue) {
  // Reading a section makes its key, as the framework does.
  const auto key =
      platform::RegKey::CreateOrOpen(GetAppKeyPath() + u"\\" + std::u16string(section));
  if (!key) return std::u16string(defaultValue);
  return platform::QueryWholeString(*key, entry).value_or(std::u16string(defaultValue));
}

BOOL CWinApp::WriteProfileString(std::u16string_view section, std::u16string_view entry,
                                 std::u16string_view value) {
  auto key = platform::RegKey::CreateOrOpen(GetAppKeyPath() + u"\\" + std::u16string(section));
  if (!key) return FALSE;
  const std::vector<std::uint8_t> bytes = platform::EncodeRegString(value);
  return key->SetValue(entry, platform::REG_SZ, bytes.data(), std::uint32_t(bytes.size())) ? TRUE
                                                                                           : FALSE;
}

BOOL CWinApp::DeleteProfileEntry(std::u16string_view section, std::u16string_view entry) {
  auto key = platform::RegKey::OpenFullAccess(GetAppKeyPath() + u"\\" + std::u16string(section));
  return key && key->DeleteValue(entry) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileBatch(std::u16string_view section, const platform::RegBatch& batch) {
  const std::u16string path = GetAppKeyPath() + u"\\" + std::u16string(section);
  // One set in the batch is enough to create the key; a batch of removals alone, or an empty one,
  // needs a key that can be opened and otherwise gives FALSE.
  const bool sets = std::any_of(batch.Writes().begin(), batch.Writes().end(),
                                [](const platform::RegBatch::Write& w) { return !w.remove; });
  auto key = sets ? platform::RegKey::CreateOrOpen(path) : platform::RegKey::OpenFullAccess(path);
  return key && key->Apply(batch) ? TRUE : FALSE;
}

void CWinApp::LoadStdProfileSettings(int nMaxMRU) {
  m_pRecentFileList = std::make_unique<CRecentFileList>(u"Recent File List", u"File%d", nMaxMRU);
  m_pRecentFileList->ReadList(*this);
}

void CWinApp::SaveRecentFileList() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList(*this);
  // Set even when no list was loaded; it keeps EndApplication from writing the list a second time.
  m_bRecentFileListSaved = true;
}

int CWinApp::EndApplication() {
  if (!m_bRecentFileListSaved) SaveRecentFileList();
  return m_nExitCode;
}

CDocument* CWinApp::OpenDocumentFile(const std::u16string& path) {
  if (!m_pDocTemplate) return nullptr;
  const std::u16string fullPath = AfxFullPath(path);
  return m_pDocTemplate->OpenDocumentFile(&fullPath);
}

void CWinApp::OnFileNew() {
  if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::AddToRecentFileList(const std::u16string& path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

BOOL CWinApp::ProcessShellCommand(const std::u16string& commandLine) {
  if (!m_pDocTemplate) return FALSE;
  if (commandLine.empty()) return m_pDocTemplate->OpenDocumentFile(nullptr) ? TRUE : FALSE;
  return OpenDocumentFile(commandLine) ? TRUE : FALSE;
}

BOOL CWinApp::OnCmdMsg(UINT nID) {
  if (nID == ID_FILE_NEW) {
    OnFileNew();
    return TRUE;
  }
  if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST) {
    // Id 57618 gives index 2, the third entry.
    const int index = int(nID - ID_FILE_MRU_FILE1);
    // An id past the end of the list counts as handled and does nothing.
    if (!m_pRecentFileList || index >= m_pRecentFileList->GetCount()) return TRUE;
    // A copy: opening reorders the list.
    const std::u16string path = (*m_pRecentFileList)[index];
    // Removing by index relies on the failed opening having left the list's order alone.
    if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
    return TRUE;
  }
  if (nID == ID_APP_EXIT) {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    return TRUE;
  }
  // Other ids, ID_FILE_OPEN among them, are reported as unhandled and left to an override or the
  // caller.
  return FALSE;
}

int AfxWinMain(CWinApp& app) {
  if (!app.StartApplication()) return app.EndApplication();
  // Stored before EndApplication, which returns this member; after a failed start it keeps its 0
  // unless StartApplication changed it.
  app.m_nExitCode = platform::CurrentHost().RunMessageLoop();
  return app.EndApplication();
}
