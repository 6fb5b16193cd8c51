#pragma once
// CFont: a font made from a logical request. It is empty until a request succeeds, and empty again
// after DeleteObject. Copies share one realised font, which stays alive while any copy or any
// surface it is selected into holds it.
#include <cstdint>
#include <memory>

#include "platform/Gdi.h"

namespace platform {

class FontInstance;

class CFont {
 public:
  CFont() = default;

  // Realises the request (see LOGFONT for the fields that matter). Replaces what the font held;
  // returns false and leaves the font empty when the request cannot be made.
  bool CreateFontIndirect(const LOGFONT& request);
  void DeleteObject() { m_pFont.reset(); }
  bool IsEmpty() const { return m_pFont == nullptr; }

  // 0 for an empty font; otherwise unique for the run and shared by copies.
  std::uint64_t Id() const;
  // The request the font was made from; null for an empty font.
  const LOGFONT* GetLogFont() const;
  // Cell height and baseline distance from the cell's top in pixels; 0 for an empty font.
  int CellHeight() const;
  int Ascent() const;

  // For the surfaces.
  const std::shared_ptr<FontInstance>& Instance() const { return m_pFont; }
  friend bool operator==(const CFont& a, const CFont& b) { return a.m_pFont == b.m_pFont; }

 private:
  std::shared_ptr<FontInstance> m_pFont;
};

}  // namespace platform
