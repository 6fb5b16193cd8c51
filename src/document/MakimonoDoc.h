#pragma once
// The open document: the file's decoded text, two appended line feeds and a NUL, and its path.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Document.h"
#include "platform/ImageDecoder.h"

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

  // The picture `name` in the book's archive, decoded; null when the book is no archive or the
  // picture is missing, broken or too large. Each is decoded once, the last few kept.
  std::shared_ptr<const platform::DecodedImage> Picture(const std::u16string& name) const;

 private:
  std::unique_ptr<char[]> m_pArchive;  // the archive the book came from, for its pictures
  std::size_t m_nArchiveSize = 0;
  mutable std::vector<std::pair<std::u16string, std::shared_ptr<const platform::DecodedImage>>>
      m_pictures;
  DocumentPage* PageView() const;
  // What a load that ran out of memory leaves: no text length, no path, no line table.
  void EmptyAfterFailedLoad(DocumentPage* view);
};
