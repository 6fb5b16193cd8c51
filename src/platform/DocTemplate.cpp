#include "platform/DocTemplate.h"

#include "platform/Host.h"
#include "platform/WinApp.h"

namespace {
// Fields of the template string.
constexpr int kWindowTitle = 0;
constexpr int kNewFileName = 2;
}  // namespace

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, std::u16string strDocString,
                                       DocumentFactory makeDocument, FrameFactory makeFrame,
                                       ViewFactory makeView)
    : m_nIDResource(nIDResource),
      m_strDocString(std::move(strDocString)),
      m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The view refers to the document: it goes first, with the frame.
  m_pFrame.reset();
  m_pDocument.reset();
}

std::u16string CSingleDocTemplate::GetDocString(int n) const {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    start = m_strDocString.find(u'\n', start);
    if (start == std::u16string::npos) return {};
    ++start;
  }
  const std::size_t end = m_strDocString.find(u'\n', start);
  return m_strDocString.substr(start, end == std::u16string::npos ? end : end - start);
}

bool CSingleDocTemplate::CreateDocumentAndFrame() {
  m_pDocument = m_makeDocument();
  m_pFrame = m_makeFrame();
  CWinApp* app = AfxGetApp();
  if (app && !app->m_pMainWnd) app->m_pMainWnd = m_pFrame.get();
  if (!m_pFrame->Create(nullptr) || !m_pFrame->CreateView(m_makeView(), m_pDocument.get())) {
    if (app && app->m_pMainWnd == m_pFrame.get()) app->m_pMainWnd = nullptr;
    m_pFrame.reset();
    m_pDocument.reset();
    return false;
  }
  // The frame's title comes from the template until the reader sets its own.
  platform::CurrentHost().SetWindowTitle(GetDocString(kWindowTitle));
  return true;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const std::u16string* path) {
  const bool created = !m_pFrame;
  if (created && !CreateDocumentAndFrame()) return nullptr;
  if (!path) {
    m_pDocument->SetPathName(u"");
    m_pDocument->SetTitle(GetDocString(kNewFileName));
    return m_pDocument.get();
  }
  if (!m_pDocument->LoadDocument(*path)) {
    if (created) {
      // Never shown and holding no document: it goes without its destruction handlers, which
      // would store the empty document over the reading position of the last run.
      CWinApp* app = AfxGetApp();
      if (app && app->m_pMainWnd == m_pFrame.get()) app->m_pMainWnd = nullptr;
      m_pFrame.reset();
      m_pDocument.reset();
    }
    return nullptr;
  }
  m_pDocument->SetPathName(*path);
  // An opened document is called by its file's name, as the framework names it.
  m_pDocument->SetTitle(path->substr(path->rfind(u'/') + 1));
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(*path);
  return m_pDocument.get();
}
