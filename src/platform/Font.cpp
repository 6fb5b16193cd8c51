/*
 * Passes each question to the shared FontInstance, or answers 0 or null when there is none. A
 * failed CreateFontIndirect also drops the font held before.
 */
#include "platform/Font.h"

#include "platform/FontEngine.h"

namespace platform {

bool CFont::CreateFontIndirect(const LOGFONT& request) {
  m_pFont = FontEngine::Instance().CreateFont(request);
  return m_pFont != nullptr;
}

std::uint64_t CFont::Id() const { return m_pFont ? m_pFont->Id() : 0; }

const LOGFONT* CFont::GetLogFont() const { return m_pFont ? &m_pFont->Request() : nullptr; }

int CFont::CellHeight() const { return m_pFont ? m_pFont->CellHeight() : 0; }

int CFont::Ascent() const { return m_pFont ? m_pFont->Ascent() : 0; }

}  // namespace platform
