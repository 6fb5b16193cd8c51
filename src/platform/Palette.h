#pragma once
// CPalette: a logical palette. This platform's displays have no system palette, so a palette is
// only its entries; the colour table of an image is what gives its pixels their colours.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Gdi.h"

namespace platform {

struct PALETTEENTRY {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
};

class CPalette {
 public:
  // 1 to 256 entries; otherwise false and the palette stays empty.
  bool CreatePalette(std::span<const PALETTEENTRY> entries) {
    m_aEntries.clear();
    if (entries.empty() || entries.size() > 256) return false;
    m_aEntries.assign(entries.begin(), entries.end());
    return true;
  }
  void DeleteObject() { m_aEntries.clear(); }
  bool IsEmpty() const { return m_aEntries.empty(); }
  int GetEntryCount() const { return int(m_aEntries.size()); }
  const std::vector<PALETTEENTRY>& Entries() const { return m_aEntries; }

 private:
  std::vector<PALETTEENTRY> m_aEntries;
};

}  // namespace platform
