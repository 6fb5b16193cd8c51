/*
 * Fills the view's font slots with anti-aliased fonts, so smoothing comes from the glyphs
 * themselves.
 */
#include "views/MakimonoSmoothView.h"

#include "platform/Gdi.h"
#include "views/FontSlots.h"

int CMakimonoSmoothView::CreateFonts() {
  // Scale 1 means page size; CMakimonoView passes 2 because it halves its drawing afterwards.
  pageview::CreateFontSlots(*this, 1, m_fontBody, m_fontRuby, m_fontHeading,
                            platform::ANTIALIASED_QUALITY);
  pageview::CreateAozoraSlots(*this, 1, m_fontNote, m_fontLargeHeading,
                              platform::ANTIALIASED_QUALITY);
  return 0;
}
