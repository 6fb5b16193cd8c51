#pragma once
// The framework's single-document template: one document, one frame, one view, made on the
// first open or new and kept for the run.
#include <functional>
#include <memory>
#include <string>

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"

class CSingleDocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
  using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
  using ViewFactory = std::function<std::unique_ptr<CView>()>;

  // `strDocString` is the template's string: window title, document name, new-file name, ...
  // separated by "\n".
  CSingleDocTemplate(UINT nIDResource, std::u16string strDocString, DocumentFactory makeDocument,
                     FrameFactory makeFrame, ViewFactory makeView);
  ~CSingleDocTemplate();

  // Opens the file into the one document, making the document, frame and view first when
  // they do not exist yet; a null path starts a new document. Null when it fails: a frame made
  // for this call is destroyed again, an existing document stays as it was.
  CDocument* OpenDocumentFile(const std::u16string* path);

  CDocument* GetDocument() const { return m_pDocument.get(); }
  // Field n of the template's string ("\n"-separated), empty when absent.
  std::u16string GetDocString(int n) const;

 private:
  bool CreateDocumentAndFrame();

  UINT m_nIDResource;
  std::u16string m_strDocString;
  DocumentFactory m_makeDocument;
  FrameFactory m_makeFrame;
  ViewFactory m_makeView;
  std::unique_ptr<CDocument> m_pDocument;
  std::unique_ptr<CFrameWnd> m_pFrame;
};
