#pragma once
// What a document asks of the page view it is shown in. The page view implements it, so the
// document never reaches into the view's folder.
#include <string>

#include "document/DocSettingsStore.h"
#include "platform/Types.h"

// The page's settings for the document shown are its own: a page view derived from it reaches
// the fields, everyone else reads them here and changes them through the page's methods.
class DocumentPage : protected DocSettings {
 public:
  const DocSettings& Settings() const { return *this; }
  // The display line at the top of the page.
  int TopLine() const { return m_nTopLine; }
  // The top line the next layout starts from, or the page shows when drawn next; the place
  // the reader chose is kept until the page moves.
  void SetTopLine(int line) { m_nTopLine = line; }

  // The settings stored under `name` into the page; FALSE when there is no usable record.
  virtual BOOL TakeStoredSettings(const std::u16string& name) = 0;
  // For a book without a record of its own: the settings of "DefaultVal", or the first-run
  // settings while there is no usable one.
  virtual void TakeDefaultSettings() = 0;
  // The notation of a book without a record of its own: Aozora Bunko's annotated text when it
  // carries that library's legend or colophon; otherwise the type stays as it is. True when the
  // type is that notation's.
  virtual bool RecogniseNotation(const char16_t* text, int length) = 0;
  // The page's settings stored under `name`.
  virtual void StoreSettings(const std::u16string& name) = 0;
  // Lays the document's text out anew; the number of display lines laid out so far (the rest
  // of a long book may follow in the background).
  virtual int LayOutText() = 0;
  // Waits for the line table still being laid out and takes it over: the text may change after.
  virtual void FinishLayout() = 0;
  // Draws the laid-out text and shows `title` in the position display.
  virtual void ShowText(const std::u16string& title) = 0;
  // The title the position display shows.
  virtual std::u16string ShownTitle() const = 0;
  // No line table: nothing is shown.
  virtual void DropText() = 0;

 protected:
  ~DocumentPage() = default;
};
