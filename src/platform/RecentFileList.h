#pragma once
// The framework's recent-file list: the most recent first, kept in a profile section as
// "File1", "File2", ...
#include <string>
#include <vector>

#include "platform/Types.h"

class CWinApp;

class CRecentFileList {
 public:
  CRecentFileList(std::u16string strSection, std::u16string strEntryPattern, int nSize);

  void ReadList(CWinApp& app);
  void WriteList(CWinApp& app) const;
  // Moves the path to the front, adding it when new; the oldest entry drops off.
  void Add(const std::u16string& path);
  void Remove(int nIndex);

  int GetSize() const { return m_nSize; }
  int GetCount() const { return int(m_entries.size()); }
  const std::u16string& operator[](int nIndex) const { return m_entries[std::size_t(nIndex)]; }

 private:
  std::u16string EntryName(int nIndex) const;

  std::u16string m_strSection;
  std::u16string m_strEntryPattern;  // "%d" stands for the number from 1
  int m_nSize;
  std::vector<std::u16string> m_entries;
};
