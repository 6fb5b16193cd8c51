#pragma once
// The open document: the file's decoded text, two appended line feeds and a NUL, and its path.
// A long book's text is at first only its opening part, cut at a line end and decoded at once;
// the rest is read and decoded on the layout thread into a block of its own, which takes the
// part's place once the whole is taken over (TakeWholeText).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Document.h"
#include "platform/File.h"
#include "platform/ImageDecoder.h"
#include "platform/TextDecoder.h"

class DocumentPage;

class CMakimonoDoc : public CDocument {
 public:
  // Reads and decodes the file whole, and hands it to the page view with its stored settings.
  BOOL LoadDocument(const std::u16string& path) override;

  // The file name without folder and extension; empty when the name has no ".".
  static std::u16string TitleFromPath(const std::u16string& path);
  // The framework's path and title are the reader's own: the path read and the view's title.
  std::u16string GetPathName() const override { return m_strFilePath; }
  std::u16string GetTitle() const override;

  std::unique_ptr<char16_t[]> m_pText;
  int m_nTextLength = 0;  // decoded characters counting the terminator: text + 1
  std::u16string m_strFilePath;

  // The text is the book's opening part; the rest is still to be read and decoded.
  bool TextPartial() const { return m_pRest != nullptr; }
  // The most the whole text's m_nTextLength can be: m_nTextLength once the text is whole.
  int WholeLengthBound() const;
  // A longer opening part: at least `length` characters, or the whole text. False when the file
  // could not be read: the document is then empty, after the message.
  bool GrowPart(int length);
  // The lines from the text's start within which aozora::FindLegend decides (aozora::
  // kLegendHeadLines and kLegendLines, which this layer cannot include; a test holds them equal).
  static constexpr int kLegendScanLines = 30 + 1000 + 1;
  // The opening part holds its first `lines` line feeds, or the text is whole; false when the
  // file could not be read.
  bool GrowPartToLines(int lines);
  // The work a thread does: reads and decodes the rest, and gives the whole text (m_nTextLength
  // characters), or no text when the file could not be read. Run once, here or there.
  std::function<std::u16string_view()> RestJob() const;
  // The whole text takes the part's place, the rest read and decoded here unless the job has
  // run (its thread is done). False when the file could not be read, or shrank: the document is
  // then empty, after "Bad File". Tells of broken sequences as a whole load does.
  bool TakeWholeText();
  // The text a thread still reads, handed to it: the document lets go of its text.
  std::unique_ptr<char16_t[]> DetachText();

  // The place check a record stores now: from the file's byte size and the encoding, known
  // before the text is decoded. PlaceCheckHolds also honours an old record's text length once the
  // text is whole.
  int PlaceCheck() const;
  bool PlaceCheckHolds(int check) const;

  // The picture `name` in the book's archive, decoded; null when the book is no archive or the
  // picture is missing, broken or too large. Each is decoded once, the last few kept.
  std::shared_ptr<const platform::DecodedImage> Picture(const std::u16string& name) const;

 private:
  struct Rest;
  std::shared_ptr<Rest> m_pRest;  // while the text is a part
  std::uint64_t m_nFileSize = 0;
  bool m_bLoading = false;
  // The encoding the text is read in, told by the opening part of a book read in parts; the
  // text is only that part (or was, when a closing thread took it).
  platform::TextEncoding m_textEncoding = platform::TextEncoding::kAuto;
  bool m_bPartOnly = false;
  platform::TextEncoding m_untoldEncoding = platform::TextEncoding::kAuto;
  std::size_t m_nUntoldInvalid = 0;
  std::unique_ptr<char[]> m_pArchive;  // the archive the book came from, for its pictures
  std::size_t m_nArchiveSize = 0;
  mutable std::vector<std::pair<std::u16string, std::shared_ptr<const platform::DecodedImage>>>
      m_pictures;
  DocumentPage* PageView() const;
  // What a load that ran out of memory leaves: no text length, no path, no line table.
  void EmptyAfterFailedLoad(DocumentPage* view);
  // The archive's bytes kept for its pictures, and its book's bytes in their place; false after
  // the message when it gives no book.
  bool TakeArchive(DocumentPage* view, std::unique_ptr<char[]>& bytes, std::size_t& size);
  // The book's bytes (`read` of `size` read so far from `file`, none when all are there) opened
  // in parts: the opening part decoded now. False after the message when that failed.
  bool StartParts(DocumentPage* view, std::optional<platform::File> file,
                  std::unique_ptr<char[]> bytes, std::size_t size, std::size_t read);
  // Decodes the whole of `bytes` as the text, in the encoding the reader chose or the file's
  // own; false after the message when memory ran out.
  bool DecodeWhole(DocumentPage* view, std::unique_ptr<char[]> bytes, std::size_t size);
  // Takes a decoded block as the text: its two line feeds and NUL after it.
  void TakeText(std::unique_ptr<char16_t[]> text, std::size_t decodedLength);
  // The bytes read so far as the opening part, cut at their last line end; false when they
  // cannot make one (no line end, no encoding told yet, the text's end among them).
  bool DecodePart();
  // A book read in parts whose opening part (grown to hold where a legend would be) does not
  // show Aozora Bunko's notation cannot show it whole: its bytes hold no colophon's 底本：.
  // Reads the whole file, but decodes nothing more.
  bool NotationRuledOut();
  // The message for the broken sequences the whole text was found to hold, once.
  void TellOfInvalidSequences();
};
