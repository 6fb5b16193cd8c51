#pragma once
// The framework's application object: profile settings under the registry, the document
// template, the recent-file list, the framework's own commands and the run itself.
#include <memory>
#include <string>

#include "platform/DocTemplate.h"
#include "platform/RecentFileList.h"
#include "platform/Types.h"

namespace platform {
class RegBatch;
}

enum FrameworkCommand : UINT {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_MRU_FILE1 = 57616,
  ID_FILE_MRU_LAST = 57631,
  ID_APP_EXIT = 57665,
};

class CWinApp {
 public:
  explicit CWinApp(std::u16string strAppName);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Called once before the message loop: TRUE to run, FALSE to end at once.
  virtual BOOL StartApplication() = 0;
  // Called once after the message loop (also after a failed start): stores the recent-file
  // list when it was loaded; the result is the exit code.
  virtual int EndApplication();
  // Stores the recent-file list ("File1" to "File6"); the main window's closing does it with its
  // own writes, else EndApplication.
  void SaveRecentFileList();
  // The framework's commands: new, the recent files, exit. TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID);

  // Profile data lives under "Software\KEY\APPNAME", one subkey a section.
  void SetRegistryKey(std::u16string strKey) { m_strRegistryKey = std::move(strKey); }
  std::u16string GetAppKeyPath() const;
  std::u16string GetProfileString(std::u16string_view section, std::u16string_view entry,
                                  std::u16string_view defaultValue);
  BOOL WriteProfileString(std::u16string_view section, std::u16string_view entry,
                          std::u16string_view value);
  BOOL DeleteProfileEntry(std::u16string_view section, std::u16string_view entry);
  // The section's entries set and deleted together, in one write of the store. Only a batch
  // that sets something makes the section.
  BOOL WriteProfileBatch(std::u16string_view section, const platform::RegBatch& batch);
  void LoadStdProfileSettings(int nMaxMRU);

  void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate) {
    m_pDocTemplate = std::move(pTemplate);
  }
  CDocument* OpenDocumentFile(const std::u16string& path);
  void OnFileNew();
  void AddToRecentFileList(const std::u16string& path);
  const CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
  // An empty command line starts a new document, any other is the path of a file to open.
  BOOL ProcessShellCommand(const std::u16string& commandLine);

  const std::u16string& AppName() const { return m_strAppName; }

  CFrameWnd* m_pMainWnd = nullptr;  // borrowed: the template owns the frame
  int m_nExitCode = 0;              // what the message loop ended with

 private:
  std::u16string m_strAppName;
  std::u16string m_strRegistryKey;
  std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
  std::unique_ptr<CRecentFileList> m_pRecentFileList;
  bool m_bRecentFileListSaved = false;
  CWinApp* m_pPrevious;  // one object a run; a second one (a test's) gives the first back
};

CWinApp* AfxGetApp();
// How the framework names a document: the path made absolute from the working folder, with "."
// and ".." taken out.
std::u16string AfxFullPath(const std::u16string& path);

// The run: StartApplication, the host's message loop when it succeeded, EndApplication.
int AfxWinMain(CWinApp& app);
