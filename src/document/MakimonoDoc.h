#pragma once
// The open document: the file's decoded text, two appended line feeds and a NUL, and its path.
#include <memory>
#include <string>

#include "platform/Document.h"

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

 private:
  DocumentPage* PageView() const;
  // What a load that ran out of memory leaves: no text length, no path, no line table.
  void EmptyAfterFailedLoad(DocumentPage* view);
};
