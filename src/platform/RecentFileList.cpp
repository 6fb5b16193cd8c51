/*
 * Keeps a list of paths, newest first, and stores it as numbered profile entries. Add and Remove
 * change only memory; WriteList must follow for the change to last.
 */
#include "platform/RecentFileList.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/WinApp.h"

CRecentFileList::CRecentFileList(std::u16string strSection, std::u16string strEntryPattern,
                                 int nSize)
    : m_strSection(std::move(strSection)),
      m_strEntryPattern(std::move(strEntryPattern)),
      m_nSize(nSize) {}

std::u16string CRecentFileList::EntryName(int nIndex) const {
  std::u16string name = m_strEntryPattern;
  // Entries count from 1: with the pattern "File%d", index 0 is "File1".
  const std::size_t at = name.find(u"%d");
  std::u16string number;
  for (char c : std::to_string(nIndex + 1)) number += char16_t(c);
  if (at != std::u16string::npos) name.replace(at, 2, number);
  return name;
}

void CRecentFileList::ReadList(CWinApp& app) {
  m_entries.clear();
  for (int i = 0; i < m_nSize; ++i) {
    std::u16string path = app.GetProfileString(m_strSection, EntryName(i), u"");
    // Empty entries are skipped, so the list closes up: if only 1 and 3 are filled, they become
    // indexes 0 and 1.
    if (!path.empty()) m_entries.push_back(std::move(path));
  }
}

void CRecentFileList::WriteList(CWinApp& app) const {
  // One write: a crash never leaves the old list mixed with the new one.
  platform::RegBatch batch;
  for (int i = 0; i < m_nSize; ++i) {
    if (i < GetCount()) {
      batch.SetString(EntryName(i), m_entries[std::size_t(i)]);
    } else {
      // Clears the slots past the end, or a shortened list would bring old paths back.
      batch.Delete(EntryName(i));
    }
  }
  app.WriteProfileBatch(m_strSection, batch);
}

void CRecentFileList::Add(const std::u16string& path) {
  if (path.empty()) return;
  // Erasing first moves a known path to the front instead of doubling it.
  std::erase(m_entries, path);
  m_entries.insert(m_entries.begin(), path);
  if (GetCount() > m_nSize) m_entries.resize(std::size_t(m_nSize));
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex >= 0 && nIndex < GetCount()) m_entries.erase(m_entries.begin() + nIndex);
}
