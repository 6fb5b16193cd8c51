#include "document/MakimonoDoc.h"

#include <climits>

#include "document/DocumentPage.h"
#include "platform/Cp932.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/Memory.h"
#include "platform/View.h"

namespace {
constexpr std::u16string_view kBadFile = u"Bad File";
constexpr std::u16string_view kOutOfMemory = u"メモリが不足しています";
// Room after the decoded text: two line feeds and a NUL replace the terminator, and spare.
constexpr int kTextSpare = 5;
}  // namespace

DocumentPage* CMakimonoDoc::PageView() const { return dynamic_cast<DocumentPage*>(GetFirstView()); }

BOOL CMakimonoDoc::LoadDocument(const std::u16string& path) {
  if (!CDocument::LoadDocument(path)) return FALSE;

  auto file = platform::File::OpenForReading(path);
  if (!file) {
    platform::AfxMessageBox(kBadFile);
    return FALSE;
  }
  DocumentPage* view = PageView();
  if (!view) return FALSE;  // a document is only ever opened into its page view

  if (!m_strFilePath.empty()) view->StoreSettings(m_strFilePath);
  view->m_nTopLine = 0;
  m_strFilePath = path;
  if (!view->TakeStoredSettings(m_strFilePath)) {
    view->TakeStoredSettings(u"DefaultVal");
    view->m_nTopLine = 0;
  }

  const std::uint64_t fileSize = file->Size();
  std::unique_ptr<char[]> bytes;
  if (fileSize < static_cast<std::uint64_t>(SIZE_MAX)) {
    bytes = platform::TryAllocateArray<char>(static_cast<std::size_t>(fileSize) + 1);
  }
  if (!bytes) {
    platform::AfxMessageBox(kOutOfMemory);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }
  const auto bytesRead = file->Read(bytes.get(), static_cast<std::size_t>(fileSize));
  if (!bytesRead) {
    // A read that breaks off leaves the document empty rather than showing part of a book.
    platform::AfxMessageBox(kBadFile);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }
  bytes[*bytesRead] = '\0';

  const std::size_t decodedLength = platform::Cp932DecodedLength(bytes.get(), *bytesRead);
  m_pText.reset();
  if (decodedLength <= static_cast<std::size_t>(INT_MAX - kTextSpare)) {
    m_pText = platform::TryAllocateArray<char16_t>(decodedLength + kTextSpare);
  }
  if (!m_pText) {
    bytes.reset();
    platform::AfxMessageBox(kOutOfMemory);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }
  platform::Cp932Decode(bytes.get(), *bytesRead, m_pText.get(), decodedLength + kTextSpare);
  bytes.reset();
  const int length = static_cast<int>(decodedLength);
  m_pText[length - 1] = u'\n';
  m_pText[length] = u'\n';
  m_pText[length + 1] = u'\0';
  m_nTextLength = length;

  if (view->m_nTopLine > view->LayOutText()) view->m_nTopLine = 0;
  file->Close();

  view->ShowText(TitleFromPath(m_strFilePath));
  return TRUE;
}

void CMakimonoDoc::EmptyAfterFailedLoad(DocumentPage* view) {
  m_nTextLength = 0;
  m_strFilePath.clear();
  view->DropText();
}

std::u16string CMakimonoDoc::TitleFromPath(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(0, dot);
}
