/*
 * Rebuilds a view's body and ruby fonts from its layout, sizes, weight and face, making one font
 * request for each slot.
 */
#include "render/FontSlots.h"

#include "layout/MakimonoViewBase.h"
#include "platform/Gdi.h"

namespace render {
namespace {

constexpr int kQuarterTurn = 900;  // tenths of a degree
constexpr int kPitchAndFamily = 4;

platform::LOGFONT Request(int height, int escapement, int weight, std::u16string_view face) {
  platform::LOGFONT request;
  request.lfHeight = height;
  request.lfWidth = 0;
  request.lfEscapement = escapement;
  request.lfOrientation = 0;
  request.lfWeight = weight;
  request.lfCharSet = platform::DEFAULT_CHARSET;
  request.lfPitchAndFamily = kPitchAndFamily;
  platform::SetFaceName(request, face);
  return request;
}

}  // namespace

void CreateFontSlots(CMakimonoViewBase& view, int scale) {
  // Both sets are emptied first, so with ruby off its slots stay empty instead of keeping fonts of
  // earlier settings.
  for (auto& font : view.m_fontBody) font.DeleteObject();
  for (auto& font : view.m_fontRuby) font.DeleteObject();
  const int weight = view.m_bBold ? platform::FW_BOLD : platform::FW_NORMAL;
  // Horizontal layouts turn every slot by the screen turn; vertical ones give slot k k turns.
  static constexpr int kHorizontalTurn[3] = {0, 1, 3};
  for (int k = 0; k < 4; ++k) {
    // Layout 2 gives all four slots 3 turns, escapement 2700; from layout 3 on, slots 0 to 3 get
    // 0, 900, 1800 and 2700.
    const int turns = view.m_nLayout < 3 ? kHorizontalTurn[view.m_nLayout % 3] : k;
    const int escapement = turns * kQuarterTurn;
    view.m_fontBody[k].CreateFontIndirect(
        Request(scale * view.m_nFontSize, escapement, weight, view.m_strFontFace));
    if (view.m_bShowRuby) {
      // Ruby takes neither the view's face nor its bold setting.
      view.m_fontRuby[k].CreateFontIndirect(
          Request(scale * view.m_nRubySize, escapement, platform::FW_DONTCARE, kDefaultFace));
    }
  }
}

}  // namespace render
