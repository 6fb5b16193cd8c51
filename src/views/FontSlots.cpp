/*
 * Builds the fonts a page view draws with, one per quarter turn in each set, from the view's
 * settings and the current layout row. CreateFontSlots makes the body, heading and ruby fonts;
 * CreateAozoraSlots adds the note and larger heading fonts of the annotated document type. Both
 * read the view's state at the time of the call, so they have to run again after a change of size,
 * face, weight or layout.
 */
#include "views/FontSlots.h"

#include "layout/Notation.h"
#include "layout/SplitNote.h"
#include "platform/Gdi.h"
#include "views/MakimonoViewBase.h"

namespace pageview {
namespace {

constexpr int kQuarterTurn = 900;  // tenths of a degree
constexpr int kPitchAndFamily = 4;

platform::LOGFONT Request(int height, int escapement, int weight, std::u16string_view face,
                          std::uint8_t quality) {
  platform::LOGFONT request;
  request.lfHeight = height;
  request.lfWidth = 0;
  request.lfEscapement = escapement;
  request.lfOrientation = 0;
  request.lfWeight = weight;
  request.lfCharSet = platform::DEFAULT_CHARSET;
  request.lfQuality = quality;
  request.lfPitchAndFamily = kPitchAndFamily;
  platform::SetFaceName(request, face);
  return request;
}

}  // namespace

void CreateFontSlots(const CMakimonoViewBase& view, int scale, FontSlots& body, FontSlots& ruby,
                     FontSlots& heading, std::uint8_t quality) {
  // Every slot is emptied first, including those not refilled below, so no ruby or heading font
  // lingers once the settings stop asking for it.
  for (auto& font : body) font.DeleteObject();
  for (auto& font : ruby) font.DeleteObject();
  for (auto& font : heading) font.DeleteObject();
  const DocSettings& settings = view.Settings();
  const bool headings = settings.m_nDocType == notation::kAozoraAnnotated;
  const int weight = settings.m_bBold ? platform::FW_BOLD : platform::FW_NORMAL;
  // Horizontal layouts turn every slot by the layout's turn; vertical ones give slot k k turns.
  const layout::LayoutRow& row = view.Geometry().Row();
  for (int k = 0; k < 4; ++k) {
    // In a vertical layout slot 3 gets 3 * 900 = 2700, while in a horizontal one with fontTurns 1
    // all four slots get 900.
    const int turns = row.vertical ? k : row.fontTurns;
    const int escapement = turns * kQuarterTurn;
    body[k].CreateFontIndirect(
        Request(scale * settings.m_nFontSize, escapement, weight, settings.m_strFontFace, quality));
    if (headings) {
      heading[k].CreateFontIndirect(Request(scale * settings.m_nFontSize, escapement, platform::FW_BOLD,
                                            settings.m_strFontFace, quality));
    }
    // Type 3 draws its marks and small text at the ruby size with ruby off too.
    if (settings.m_bShowRuby || headings) {
      // The bold setting does not reach the ruby: its weight is left open whatever the body uses.
      ruby[k].CreateFontIndirect(Request(scale * settings.m_nRubySize, escapement,
                                         platform::FW_DONTCARE, kDefaultFace, quality));
    }
  }
}

void CreateAozoraSlots(const CMakimonoViewBase& view, int scale, FontSlots& note,
                       std::array<FontSlots, 2>& largeHeading, std::uint8_t quality) {
  for (auto& font : note) font.DeleteObject();
  for (auto& slots : largeHeading)
    for (auto& font : slots) font.DeleteObject();
  const DocSettings& settings = view.Settings();
  // Stands after the deletions, so that leaving the annotated type still releases the old fonts.
  if (settings.m_nDocType != notation::kAozoraAnnotated) return;
  const int weight = settings.m_bBold ? platform::FW_BOLD : platform::FW_NORMAL;
  const layout::LayoutRow& row = view.Geometry().Row();
  for (int k = 0; k < 4; ++k) {
    const int escapement = (row.vertical ? k : row.fontTurns) * kQuarterTurn;
    // The note size is worked out from the unscaled body size and multiplied afterwards, so its
    // rounding is the same at every scale.
    note[k].CreateFontIndirect(Request(scale * aozora::NoteSize(settings.m_nFontSize), escapement,
                                       weight, settings.m_strFontFace, quality));
    for (int level = 1; level <= 2; ++level) {
      const int size = view.HeadingSize(level);
      // A heading no larger than the body gets no font here; CreateFontSlots already makes a bold
      // one at body size. Levels 1 and 2 land at indexes 0 and 1.
      if (size > settings.m_nFontSize) {
        largeHeading[level - 1][k].CreateFontIndirect(
            Request(scale * size, escapement, platform::FW_BOLD, settings.m_strFontFace, quality));
      }
    }
  }
}

}  // namespace pageview
