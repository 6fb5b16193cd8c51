#include "document/MakimonoDoc.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <optional>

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
constexpr std::u16string_view kNoZipLibrary =
    u"ZIP ファイルを読むためのライブラリ（libzip）が見つかりません";
// Room after the decoded text: two line feeds and a NUL replace the terminator, and spare.
constexpr int kTextSpare = 5;
// From this size a book is read and decoded in parts, the first of kFirstPart bytes, and the
// first page laid out from the opening part alone.
constexpr std::uint64_t kPartsFrom = std::uint64_t(1) << 20;
constexpr std::size_t kFirstPart = std::size_t(64) << 10;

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

// The end of the last line feed in bytes[0 .. size), as the encoding writes it; 0 without one.
std::size_t LastLineEnd(const char* bytes, std::size_t size, platform::TextEncoding encoding) {
  using platform::TextEncoding;
  const bool le = encoding == TextEncoding::kUtf16Le;
  if (le || encoding == TextEncoding::kUtf16Be) {
    for (std::size_t i = size & ~std::size_t{1}; i >= 2; i -= 2) {
      const char low = bytes[i - (le ? 2 : 1)];
      const char high = bytes[i - (le ? 1 : 2)];
      if (low == '\n' && high == '\0') return i;
    }
    return 0;
  }
  const void* found = memrchr(bytes, '\n', size);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) + 1 : 0;
}

// The text ends at a NUL: a part that holds one holds the whole text.
bool HoldsNul(const char* bytes, std::size_t size, platform::TextEncoding encoding) {
  using platform::TextEncoding;
  if (encoding != TextEncoding::kUtf16Le && encoding != TextEncoding::kUtf16Be)
    return std::memchr(bytes, '\0', size) != nullptr;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') return true;
  return false;
}
}  // namespace

DocumentPage* CMakimonoDoc::PageView() const { return dynamic_cast<DocumentPage*>(GetFirstView()); }

std::u16string CMakimonoDoc::GetTitle() const {
  const DocumentPage* view = PageView();
  return view ? view->ShownTitle() : CDocument::GetTitle();
}

// What the layout thread reads and decodes of a book opened in parts. The user-interface thread
// reads the file and decodes parts before the thread starts, and touches nothing here after,
// until the thread is joined.
struct CMakimonoDoc::Rest {
  std::optional<platform::File> file;  // none for an archive's book, inflated whole
  std::unique_ptr<char[]> bytes;       // the book's size and a NUL
  std::size_t size = 0;
  std::size_t read = 0;
  std::size_t part = 0;  // the bytes the opening part is cut from
  platform::TextEncoding forced = platform::TextEncoding::kAuto;    // the reader's choice
  platform::TextEncoding encoding = platform::TextEncoding::kAuto;  // once the part told
  std::unique_ptr<char16_t[]> text;  // the whole text's block, allocated up front
  std::size_t capacity = 0;
  int length = 0;
  std::size_t invalid = 0;
  bool done = false;
  bool failed = false;
  // The reader closed the book: the thread stops reading, and what it read is never used.
  std::atomic<bool> abandoned{false};

  explicit Rest(std::optional<platform::File> f) : file(std::move(f)) {}
  // Reads up to byte `end`, a few megabytes at a time; false when the read failed, the file
  // ended before it, or the book was closed.
  bool ReadTo(std::size_t end) {
    constexpr std::size_t kChunk = std::size_t(4) << 20;
    end = std::min(end, size);
    while (read < end) {
      if (abandoned.load(std::memory_order_relaxed)) return false;
      const std::size_t want = std::min(end - read, kChunk);
      const auto got = file ? file->Read(bytes.get() + read, want) : std::nullopt;
      if (!got || *got != want) return false;
      read += want;
    }
    return true;
  }
  // Reads the rest and decodes the whole; once.
  void Finish() {
    if (done) return;
    done = true;
    if (!ReadTo(size)) {
      failed = true;
      bytes.reset();
      return;
    }
    if (file) file->Close();
    bytes[size] = '\0';
    platform::TextDecoder decoder(bytes.get(), size,
                                  encoding == platform::TextEncoding::kAuto ? forced : encoding);
    length = static_cast<int>(decoder.Decode(text.get(), capacity + kTextSpare));
    bytes.reset();
    text[length - 1] = u'\n';
    text[length] = u'\n';
    text[length + 1] = u'\0';
    invalid = decoder.InvalidCount();
    encoding = decoder.Encoding();
  }
};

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
  m_pRest.reset();
  m_nUntoldInvalid = 0;
  // Broken sequences found while the book is opened are told of after its page is shown.
  struct Loading {
    bool& flag;
    ~Loading() { flag = false; }
  } loading{m_bLoading = true};

  if (!m_strFilePath.empty()) view->StoreSettings(m_strFilePath);
  view->SetTopLine(0);
  m_strFilePath = path;
  const bool ownRecord = view->TakeStoredSettings(m_strFilePath);
  if (!ownRecord) {
    view->TakeDefaultSettings();
    view->SetTopLine(0);
  }

  const std::uint64_t fileSize = file->Size();
  m_nFileSize = fileSize;
  std::unique_ptr<char[]> bytes;
  if (fileSize < static_cast<std::uint64_t>(SIZE_MAX)) {
    bytes = platform::TryAllocateArray<char>(static_cast<std::size_t>(fileSize) + 1);
  }
  if (!bytes) {
    platform::AfxMessageBox(kOutOfMemory);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }
  // A long book is decoded in parts: the first page waits only for the part it shows.
  const bool inParts =
      fileSize >= kPartsFrom && fileSize <= static_cast<std::uint64_t>(INT_MAX - kTextSpare - 1);
  const std::size_t head = static_cast<std::size_t>(inParts ? kFirstPart : fileSize);
  const auto headRead = file->Read(bytes.get(), head);
  if (!headRead || *headRead != head) {
    // A read that breaks off, or a file that shrank while it was read, leaves the document
    // empty rather than showing part of a book.
    platform::AfxMessageBox(kBadFile);
    EmptyAfterFailedLoad(view);
    return FALSE;
  }

  m_pArchive.reset();
  m_nArchiveSize = 0;
  m_pictures.clear();
  if (!inParts || platform::ZipArchive::IsArchive(path, bytes.get(), head)) {
    const std::size_t size = static_cast<std::size_t>(fileSize);
    const auto restRead = file->Read(bytes.get() + head, size - head);
    if (!restRead || *restRead != size - head) {
      platform::AfxMessageBox(kBadFile);
      EmptyAfterFailedLoad(view);
      return FALSE;
    }
    file->Close();
    bytes[size] = '\0';
    std::size_t textSize = size;
    // An archive is inflated whole; its book takes the place of the archive's bytes, and the
    // record keeps the archive's path.
    if (platform::ZipArchive::IsArchive(path, bytes.get(), size) &&
        !TakeArchive(view, bytes, textSize))
      return FALSE;
    if (textSize < kPartsFrom || textSize > static_cast<std::size_t>(INT_MAX - kTextSpare - 1)) {
      if (!DecodeWhole(view, std::move(bytes), textSize)) return FALSE;
    } else if (!StartParts(view, std::nullopt, std::move(bytes), textSize, textSize)) {
      return FALSE;
    }
  } else if (!StartParts(view, std::move(file), std::move(bytes),
                         static_cast<std::size_t>(fileSize), head)) {
    return FALSE;
  }

  // Without a record of its own, a book whose opening does not show the notation is looked at
  // whole, unless its bytes hold no colophon.
  if (!ownRecord && !view->RecogniseNotation(m_pText.get(), m_nTextLength) && TextPartial() &&
      !NotationRuledOut()) {
    if (!m_pText) return FALSE;  // the file could not be read, as it said
    if (!TakeWholeText()) return FALSE;
    view->RecogniseNotation(m_pText.get(), m_nTextLength);
  }

  // The top line the layout gives: the one holding the stored place, which may lie far before
  // the record's own line when the page was narrower then.
  const int lineCount = view->LayOutText();
  if (!m_pText) return FALSE;  // the rest of the file could not be read
  if (view->TopLine() > lineCount) view->SetTopLine(0);

  view->ShowText(TitleFromPath(m_strFilePath));
  TellOfInvalidSequences();
  return TRUE;
}

bool CMakimonoDoc::TakeArchive(DocumentPage* view, std::unique_ptr<char[]>& bytes,
                               std::size_t& size) {
  if (!platform::ZipArchive::LibraryLoaded()) {
    platform::AfxMessageBox(kNoZipLibrary);
    EmptyAfterFailedLoad(view);
    return false;
  }
  platform::ZipArchive::Text text;
  if (auto archive = platform::ZipArchive::Open(bytes.get(), size)) {
    text = archive->ReadLargestText();
  }
  // Kept for the pictures the book shows.
  m_pArchive = std::move(bytes);
  m_nArchiveSize = size;
  if (text.result != platform::ZipArchive::Result::kOk) {
    platform::AfxMessageBox(ArchiveRefusal(text.result));
    EmptyAfterFailedLoad(view);
    return false;
  }
  bytes = std::move(text.bytes);
  size = text.size;
  return true;
}

bool CMakimonoDoc::StartParts(DocumentPage* view, std::optional<platform::File> file,
                              std::unique_ptr<char[]> bytes, std::size_t size, std::size_t read) {
  auto rest = std::make_shared<Rest>(std::move(file));
  rest->bytes = std::move(bytes);
  rest->size = size;
  rest->read = read;
  rest->part = std::min(read, kFirstPart);
  rest->forced = ForcedEncoding(ReadEncodingChoice(m_strFilePath), rest->bytes.get(), rest->part);
  // A byte gives a unit at most, in every encoding: the block is the whole text's however the
  // part tells its encoding.
  rest->capacity = rest->size + 1;
  rest->text = platform::TryAllocateArray<char16_t>(rest->capacity + kTextSpare);
  m_pText.reset();
  if (!rest->text) {
    platform::AfxMessageBox(kOutOfMemory);
    EmptyAfterFailedLoad(view);
    return false;
  }
  m_pRest = std::move(rest);
  return GrowPart(0);
}

bool CMakimonoDoc::DecodeWhole(DocumentPage* view, std::unique_ptr<char[]> bytes,
                               std::size_t size) {
  platform::TextDecoder decoder(
      bytes.get(), size, ForcedEncoding(ReadEncodingChoice(m_strFilePath), bytes.get(), size));
  // One pass into a block sized from the byte count; its pages past the text are never touched.
  const std::size_t capacity = decoder.Capacity();
  m_pText.reset();
  std::unique_ptr<char16_t[]> text;
  if (capacity <= static_cast<std::size_t>(INT_MAX - kTextSpare)) {
    text = platform::TryAllocateArray<char16_t>(capacity + kTextSpare);
  }
  if (!text) {
    bytes.reset();
    platform::AfxMessageBox(kOutOfMemory);
    EmptyAfterFailedLoad(view);
    return false;
  }
  const std::size_t decodedLength = decoder.Decode(text.get(), capacity + kTextSpare);
  bytes.reset();
  TakeText(std::move(text), decodedLength);
  m_textEncoding = m_untoldEncoding = decoder.Encoding();
  m_bPartOnly = false;
  m_nUntoldInvalid = decoder.InvalidCount();
  return true;
}

void CMakimonoDoc::TakeText(std::unique_ptr<char16_t[]> text, std::size_t decodedLength) {
  const int length = static_cast<int>(decodedLength);
  text[length - 1] = u'\n';
  text[length] = u'\n';
  text[length + 1] = u'\0';
  m_pText = std::move(text);
  m_nTextLength = length;
}

void CMakimonoDoc::TellOfInvalidSequences() {
  if (m_nUntoldInvalid == 0) return;
  const std::size_t count = std::exchange(m_nUntoldInvalid, 0);
  platform::AfxMessageBox(InvalidSequencesMessage(m_untoldEncoding, count));
}

int CMakimonoDoc::WholeLengthBound() const {
  return m_pRest ? static_cast<int>(m_pRest->capacity) : m_nTextLength;
}

bool CMakimonoDoc::GrowPart(int length) {
  if (!m_pRest) return true;
  if (m_pText && m_nTextLength > length) return true;
  Rest& rest = *m_pRest;
  // Each part read holds twice the bytes of the last.
  for (bool more = m_pText != nullptr;; more = true) {
    if (more) rest.part = std::min(rest.part * 2, rest.size);
    if (!rest.ReadTo(rest.part)) {
      rest.done = rest.failed = true;
      return TakeWholeText();
    }
    if (rest.part >= rest.size) return TakeWholeText();
    if (DecodePart() && m_nTextLength > length) return true;
  }
}

bool CMakimonoDoc::DecodePart() {
  Rest& rest = *m_pRest;
  const char* bytes = rest.bytes.get();
  std::size_t cut = LastLineEnd(bytes, rest.part, platform::TextEncoding::kCp932);
  if (cut == 0) return false;
  const platform::TextEncoding encoding =
      platform::TextDecoder::EncodingOfWhole(bytes, cut, rest.size, rest.forced);
  if (encoding == platform::TextEncoding::kUtf16Le || encoding == platform::TextEncoding::kUtf16Be)
    cut = LastLineEnd(bytes, rest.part, encoding);
  // A part that cannot tell the encoding yet, or holds the text's end, will not do.
  if (cut == 0 || encoding == platform::TextEncoding::kAuto || HoldsNul(bytes, cut, encoding))
    return false;
  rest.encoding = m_textEncoding = encoding;
  platform::TextDecoder decoder(bytes, cut, encoding);
  auto text = platform::TryAllocateArray<char16_t>(decoder.Capacity() + kTextSpare);
  if (!text) return false;
  const std::size_t decoded = decoder.Decode(text.get(), decoder.Capacity() + kTextSpare);
  TakeText(std::move(text), decoded);
  m_bPartOnly = true;
  return true;
}

bool CMakimonoDoc::GrowPartToLines(int lines) {
  while (TextPartial()) {
    const char16_t* text = m_pText.get();
    if (std::count(text, text + m_nTextLength - 1, u'\n') > lines) return true;
    if (!GrowPart(2 * m_nTextLength)) return false;
  }
  return true;
}

bool CMakimonoDoc::NotationRuledOut() {
  if (!GrowPartToLines(kLegendScanLines) || !TextPartial()) return false;
  // A colophon begins with a line 底本：, written so in the bytes.
  using platform::TextEncoding;
  std::string_view source;
  switch (m_pRest->encoding) {
    case TextEncoding::kCp932: source = "\x92\xEA\x96\x7B\x81\x46"; break;
    case TextEncoding::kUtf8: source = "\xE5\xBA\x95\xE6\x9C\xAC\xEF\xBC\x9A"; break;
    case TextEncoding::kUtf16Le: source = "\x95\x5E\x2C\x67\x1A\xFF"; break;
    case TextEncoding::kUtf16Be: source = "\x5E\x95\x67\x2C\xFF\x1A"; break;
    default: return false;
  }
  Rest& rest = *m_pRest;
  if (!rest.ReadTo(rest.size)) {
    rest.done = rest.failed = true;
    TakeWholeText();
    return false;
  }
  return memmem(rest.bytes.get(), rest.size, source.data(), source.size()) == nullptr;
}

std::function<std::u16string_view()> CMakimonoDoc::RestJob() const {
  return [rest = m_pRest] {
    if (!rest) return std::u16string_view();
    rest->Finish();
    if (rest->failed) return std::u16string_view();
    return std::u16string_view(rest->text.get(), static_cast<std::size_t>(rest->length));
  };
}

bool CMakimonoDoc::TakeWholeText() {
  if (!m_pRest) return true;
  const std::shared_ptr<Rest> rest = std::move(m_pRest);
  rest->Finish();
  if (rest->failed) {
    platform::AfxMessageBox(kBadFile);
    m_pText.reset();
    if (DocumentPage* view = PageView()) EmptyAfterFailedLoad(view);
    return false;
  }
  m_pText = std::move(rest->text);
  m_nTextLength = rest->length;
  m_textEncoding = m_untoldEncoding = rest->encoding;
  m_bPartOnly = false;
  m_nUntoldInvalid = rest->invalid;
  if (!m_bLoading) TellOfInvalidSequences();
  return true;
}

std::unique_ptr<char16_t[]> CMakimonoDoc::DetachText() {
  if (m_pRest) m_pRest->abandoned.store(true, std::memory_order_relaxed);
  m_pRest.reset();
  return std::move(m_pText);
}

int CMakimonoDoc::PlaceCheck() const {
  const int check = PlaceCheckOf(m_nFileSize, m_textEncoding);
  return check != -1 || m_bPartOnly ? check : m_nTextLength;
}

bool CMakimonoDoc::PlaceCheckHolds(int check) const {
  if (check < -1) return check == PlaceCheckOf(m_nFileSize, m_textEncoding);
  return check >= 0 && !TextPartial() && check == m_nTextLength;
}

void CMakimonoDoc::EmptyAfterFailedLoad(DocumentPage* view) {
  m_pRest.reset();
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
