#include "document/MakimonoDoc.h"

#include <climits>

#include "document/DocumentPage.h"
#include "document/EncodingChoice.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/Memory.h"
#include "platform/TextDecoder.h"
#include "platform/Utf.h"
#include "platform/View.h"
#include "platform/ZipArchive.h"

namespace {
constexpr std::u16string_view kBadFile = u"Bad File";
constexpr std::u16string_view kOutOfMemory = u"メモリが不足しています";
// Room after the decoded text: two line feeds and a NUL replace the terminator, and spare.
constexpr int kTextSpare = 5;

// Why an archive gave no book; empty when it gave one.
std::u16string_view ArchiveRefusal(platform::ZipArchive::Result result) {
  using Result = platform::ZipArchive::Result;
  switch (result) {
    case Result::kOk: return u"";
    case Result::kNoText: return u"ZIP ファイルの中にテキスト（.txt）がありません";
    case Result::kEncrypted: return u"暗号化された ZIP ファイルは開けません";
    case Result::kTooLarge: return u"ZIP ファイルの中のテキストが 512 MB を超えています";
    case Result::kNoMemory: return kOutOfMemory;
    default: return u"ZIP ファイルが壊れています";
  }
}

// Shown once a load, after the page, in whatever encoding the book was read: it opens all the
// same.
std::u16string InvalidSequencesMessage(platform::TextEncoding encoding, std::size_t count) {
  return u"このファイルには " + std::u16string(platform::EncodingName(encoding)) +
         u" として正しくない並びが " + platform::Utf8ToUtf16(std::to_string(count)) +
         u" か所あります（\uFFFD で表示します）。";
}
}  // namespace

DocumentPage* CMakimonoDoc::PageView() const { return dynamic_cast<DocumentPage*>(GetFirstView()); }

std::u16string CMakimonoDoc::GetTitle() const {
  const DocumentPage* view = PageView();
  return view ? view->ShownTitle() : CDocument::GetTitle();
}

BOOL CMakimonoDoc::LoadDocument(const std::u16string& path) {
  if (!CDocument::LoadDocument(path)) return FALSE;

  auto file = platform::File::OpenForReading(path);
  if (!file) {
    platform::AfxMessageBox(kBadFile);
    return FALSE;
  }
  DocumentPage* view = PageView();
  if (!view) return FALSE;  // a document is only ever opened into its page view
  view->FinishLayout();     // nothing may read the old text once it goes

  if (!m_strFilePath.empty()) view->StoreSettings(m_strFilePath);
  view->SetTopLine(0);
  m_strFilePath = path;
  const bool ownRecord = view->TakeStoredSettings(m_strFilePath);
  if (!ownRecord) {
    view->TakeDefaultSettings();
    view->SetTopLine(0);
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
  if (!bytesRead || *bytesRead != fileSize) {
    // A read that breaks off, or a file that shrank while it was read, leaves the document
    // empty rather than showing part of a book.
    platform::AfxMessageBox(kBadFile);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }
  bytes[*bytesRead] = '\0';
  std::size_t textSize = *bytesRead;

  // An archive's book takes the place of the archive's bytes; the record keeps the archive's path.
  m_pArchive.reset();
  m_nArchiveSize = 0;
  m_pictures.clear();
  if (platform::ZipArchive::IsArchive(path, bytes.get(), textSize)) {
    platform::ZipArchive::Text text;
    if (auto archive = platform::ZipArchive::Open(bytes.get(), textSize)) {
      text = archive->ReadLargestText();
    }
    // Kept for the pictures the book shows.
    m_pArchive = std::move(bytes);
    m_nArchiveSize = textSize;
    if (text.result != platform::ZipArchive::Result::kOk) {
      platform::AfxMessageBox(ArchiveRefusal(text.result));
      EmptyAfterFailedLoad(view);
      return FALSE;
    }
    bytes = std::move(text.bytes);
    textSize = text.size;
  }

  platform::TextDecoder decoder(
      bytes.get(), textSize,
      ForcedEncoding(ReadEncodingChoice(m_strFilePath), bytes.get(), textSize));
  // One pass into a block sized from the byte count; its pages past the text are never touched.
  const std::size_t capacity = decoder.Capacity();
  m_pText.reset();
  if (capacity <= static_cast<std::size_t>(INT_MAX - kTextSpare)) {
    m_pText = platform::TryAllocateArray<char16_t>(capacity + kTextSpare);
  }
  if (!m_pText) {
    bytes.reset();
    platform::AfxMessageBox(kOutOfMemory);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }
  const std::size_t decodedLength = decoder.Decode(m_pText.get(), capacity + kTextSpare);
  bytes.reset();
  const int length = static_cast<int>(decodedLength);
  m_pText[length - 1] = u'\n';
  m_pText[length] = u'\n';
  m_pText[length + 1] = u'\0';
  m_nTextLength = length;
  if (!ownRecord) view->RecogniseNotation(m_pText.get(), m_nTextLength);

  // The top line the layout gives: the one holding the stored place, which may lie far before
  // the record's own line when the page was narrower then.
  const int lineCount = view->LayOutText();
  if (view->TopLine() > lineCount) view->SetTopLine(0);
  file->Close();

  view->ShowText(TitleFromPath(m_strFilePath));
  if (decoder.InvalidCount() != 0)
    platform::AfxMessageBox(InvalidSequencesMessage(decoder.Encoding(), decoder.InvalidCount()));
  return TRUE;
}

void CMakimonoDoc::EmptyAfterFailedLoad(DocumentPage* view) {
  m_nTextLength = 0;
  m_pArchive.reset();
  m_nArchiveSize = 0;
  m_pictures.clear();
  m_strFilePath.clear();
  view->DropText();
}

std::u16string CMakimonoDoc::TitleFromPath(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(0, dot);
}

std::shared_ptr<const platform::DecodedImage> CMakimonoDoc::Picture(
    const std::u16string& name) const {
  if (!m_pArchive || name.empty()) return nullptr;
  for (const auto& [kept, image] : m_pictures)
    if (kept == name) return image;
  // A picture's file is never near this; a zip bomb stops here.
  constexpr std::uint64_t kMaxPictureFile = std::uint64_t(64) << 20;
  constexpr std::size_t kKeptPictures = 4;
  std::shared_ptr<const platform::DecodedImage> image;
  if (auto archive = platform::ZipArchive::Open(m_pArchive.get(), m_nArchiveSize)) {
    const platform::ZipArchive::Text file =
        archive->ReadEntry(platform::Utf16ToUtf8(name), kMaxPictureFile);
    if (file.result == platform::ZipArchive::Result::kOk) {
      auto decoded = platform::ImageDecoder::Decode(
          reinterpret_cast<const unsigned char*>(file.bytes.get()), file.size);
      if (decoded) image = std::make_shared<const platform::DecodedImage>(std::move(*decoded));
    }
  }
  // A picture that cannot be shown is remembered too, so that it is not read again each page.
  if (m_pictures.size() >= kKeptPictures) m_pictures.erase(m_pictures.begin());
  m_pictures.emplace_back(name, image);
  return image;
}
