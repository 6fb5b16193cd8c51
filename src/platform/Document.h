#pragma once
// The framework's document: the open check every document open starts with, and its views.
#include <string>
#include <vector>

#include "platform/Types.h"

class CView;

class CDocument {
 public:
  virtual ~CDocument() = default;

  // The framework's document-open step: fails, with its standard message, unless the path
  // names a regular file that can be opened for reading. Reads nothing.
  virtual BOOL LoadDocument(const std::u16string& path);

  void AddView(CView* view);
  void RemoveView(CView* view);
  CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

  void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
  // The path and title the document is shown with. The framework sets them as it opens or
  // starts a document; a document that keeps its own (and may open outside the framework, as a
  // resumed book does) answers with those, so the framework never tells another story.
  virtual std::u16string GetPathName() const { return m_strPathName; }
  void SetPathName(std::u16string path) { m_strPathName = std::move(path); }
  virtual std::u16string GetTitle() const { return m_strTitle; }
  void SetTitle(std::u16string title) { m_strTitle = std::move(title); }

 private:
  std::vector<CView*> m_views;  // borrowed: views belong to their frame
  BOOL m_bModified = FALSE;
  std::u16string m_strPathName;
  std::u16string m_strTitle;
};
