#pragma once
// A book's record in the store as the page view keeps it: what the store held when the book was
// opened (to put back when the reader leaves without keeping the run), and what the view last
// wrote, so that an idle save writes only what changed.
#include <optional>
#include <string>

#include "document/DocSettingsStore.h"

namespace views {

class SettingsRecord {
 public:
  // The record of `name` is about to be read: the store's values for it are kept to put back
  // ("DefaultVal" lends its settings and keeps nothing), and the notation is not yet chosen.
  void Opening(const std::u16string& name);
  // The user picked the notation in the sheet: "DefaultVal" takes it too from now on.
  void NoteDocTypeChosen() { m_bDocTypeChosen = true; }
  // Writes `settings` under `name`, with `resume` as "ResumeFile".
  void Store(const std::u16string& name, const DocSettings& settings, const std::u16string& resume);
  // Storing `settings` for the book at `path` would write something this did not last write.
  bool WouldChange(const std::u16string& path, const DocSettings& settings) const;
  // The book's record, "DefaultVal" and "ResumeFile" as they were when the book was opened.
  void PutBack() const;

 private:
  DocSettingsSnapshot m_opening;
  std::u16string m_strLastStoredName;
  std::optional<DocSettingsRecord> m_lastStored;
  std::u16string m_strLastStoredResume;
  bool m_bDocTypeChosen = false;  // in the sheet, since the document was opened
};

// The book to reopen at start: "ResumeFile" while "BootResume" is on; nullopt without one.
std::optional<std::u16string> ResumeFileToOpen();

}  // namespace views
