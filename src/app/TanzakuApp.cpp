#include "app/TanzakuApp.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"

#include "platform/DialogTemplate.h"
#include "platform/FrameworkText.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/SignalWatcher.h"
#include "platform/Utf.h"
#include "resources/CommandTable.h"
#include "resources/DialogTemplates.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoSmoothView.h"
#include "views/MakimonoView.h"

std::u16string CTanzakuApp::s_strLastFolder;

namespace {

constexpr int kRecentFiles = 6;
constexpr std::string_view kInstanceMutexName = "Tanzaku_Yugure";

constexpr std::u16string_view kTextFilesFilter = u"テキストファイル";

}  // namespace

CTanzakuApp::CTanzakuApp(std::u16string commandLine)
    : CWinApp(std::u16string(resources::kAppName)), m_strCommandLine(std::move(commandLine)) {
  s_strLastFolder.clear();  // one application object a run
}

CTanzakuApp::~CTanzakuApp() = default;

BOOL CTanzakuApp::StartApplication() {
  SetRegistryKey(u"Mikazuki");
  platform::SetDialogTemplateFinder(&resources::FindDialogTemplate);

  // Copies on one settings store never run side by side: the second hands over and ends.
  m_hInstanceMutex =
      platform::InstanceGuard::Create(kInstanceMutexName, platform::Registry::Path());
  if (m_hInstanceMutex.AlreadyExisted()) {
    const std::string wndClass =
        platform::Utf16ToUtf8(GetProfileString(u"Tanzaku", u"WndClass", u""));
    // Only the running copy's own socket is asked: the stored name cannot send it elsewhere.
    const bool ours = wndClass == m_hInstanceMutex.SocketPath();
    m_hInstanceMutex.Release();
    // The file on the command line goes with the request, named so that it means the same in
    // the running copy's working folder.
    if (ours)
      platform::RequestActivation(wndClass, platform::Utf16ToUtf8(AfxFullPath(m_strCommandLine)));
    m_bSecondCopy = true;
    return FALSE;
  }
  if (!m_hInstanceMutex.Error().empty())
    std::fprintf(stderr, "tanzaku: no single-instance guard: %s\n",
                 m_hInstanceMutex.Error().c_str());
  if (m_hInstanceMutex.IsHeld() && m_hInstanceMutex.Listen()) {
    CFrameWnd::SetClassName(platform::Utf8ToUtf16(m_hInstanceMutex.SocketPath()));
    platform::CurrentHost().WatchActivation(m_hInstanceMutex.ListenFd(),
                                            [this] { OnActivationRequest(); });
  }

  m_signals = std::make_unique<platform::SignalWatcher>();
  platform::CurrentHost().WatchCloseSignals(m_signals->Fd(), [this] { OnCloseSignal(); });
  platform::CurrentHost().WatchSessionSave([this] { SaveReadingNow(); });

  // A damaged or locked settings store is told once, in a message box.
  platform::Registry::SetWarningHandler(
      [](std::u16string_view text) { platform::AfxMessageBox(text, platform::MB_ICONWARNING); });
  // A store that has never held anything starts with the looks of a book, before the first
  // write makes the key.
  settings::SeedFreshStore();
  LoadStdProfileSettings(kRecentFiles);

  const int pageView = settings::ReadChoice(settings::kAntiAlias);
  // The frame owns the settings for the run; the view made for it is handed them at creation.
  auto frameMade = std::make_shared<CMainFrame*>(nullptr);
  AddDocTemplate(std::make_unique<CSingleDocTemplate>(
      resources::IDR_MAINFRAME, std::u16string(resources::kDocTemplateString),
      [] { return std::make_unique<CMakimonoDoc>(); },
      [frameMade] {
        auto frame = std::make_unique<CMainFrame>();
        *frameMade = frame.get();
        return frame;
      },
      [pageView, frameMade]() -> std::unique_ptr<CView> {
        std::unique_ptr<CMakimonoViewBase> view;
        switch (pageView) {
          case 1: view = std::make_unique<CMakimonoView>(); break;
          case 2: view = std::make_unique<CMakimonoSmoothView>(); break;
          default: view = std::make_unique<CMakimonoLegacyView>(); break;
        }
        view->ShareDisplaySettings(*frameMade);
        return view;
      }));

  if (!ProcessShellCommand(m_strCommandLine)) return FALSE;
  m_pMainWnd->ShowWindow();
  if (CView* view = m_pMainWnd->GetActiveView()) view->UpdateWindow();
  m_bStarted = true;
  return TRUE;
}

int CTanzakuApp::EndApplication() {
  m_hInstanceMutex.Release();
  const int exitCode = CWinApp::EndApplication();
  m_signals.reset();
  platform::Registry::SetWarningHandler(nullptr);
  return exitCode;
}

void CTanzakuApp::SaveReadingNow() {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  if (CMakimonoViewBase* view = frame ? frame->GetPageView() : nullptr) view->SaveChangedSettings();
}

void CTanzakuApp::OnCloseSignal() {
  if (!m_signals || !m_signals->Drain()) return;
  SaveReadingNow();  // at once, even when a modal dialog keeps the window open
  // Then the window closes as a user would close it; a window under a dialog stays.
  if (m_pMainWnd && m_pMainWnd->IsWindowEnabled()) m_pMainWnd->DestroyWindow();
}

void CTanzakuApp::OnActivationRequest() {
  const std::vector<std::string> requests = m_hInstanceMutex.TakeRequests();
  if (requests.empty() || !m_pMainWnd) return;
  // Of several files handed over at once, the last one asked for is shown.
  std::optional<std::string> file;
  for (const std::string& path : requests)
    if (!path.empty()) file = path;
  const bool idle = m_pMainWnd->IsWindowEnabled();
  // Under a modal dialog the file waits for nobody: the window is only shown, as for a plain
  // request, and the dialog keeps its book.
  if (file && idle) {
    // Only a regular file is taken; anything else leaves the window as it is. stat never
    // opens, so a FIFO cannot block here.
    struct stat st {};
    if (::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    OpenDocumentFile(platform::Utf8ToUtf16(*file));
    if (!m_pMainWnd) return;
  }
  platform::CurrentHost().ActivateMainWindow(!idle);
}

BOOL CTanzakuApp::OnCmdMsg(UINT nID) {
  if (nID == resources::ID_FILE_OPEN) {
    OnFileOpen();
    return TRUE;
  }
  return CWinApp::OnCmdMsg(nID);
}

void CTanzakuApp::OnFileOpen() {
  using platform::FrameworkText;
  platform::FileOpenRequest request;
  request.title = platform::GetFrameworkText(FrameworkText::kOpenTitle);
  // Books come zipped as often as not (Aozora Bunko publishes them so).
  request.filters = {
      {std::u16string(kTextFilesFilter), u"*.txt;*.zip"},
      {std::u16string(platform::GetFrameworkText(FrameworkText::kAllFilesFilter)), u"*.*"}};
  request.initialFolder = s_strLastFolder;
  const auto path = platform::CurrentHost().GetOpenFileName(request);
  if (!path) return;
  OpenDocumentFile(*path);
  const std::size_t slash = path->rfind(u'/');
  s_strLastFolder = slash == std::u16string::npos ? std::u16string() : path->substr(0, slash);
}
