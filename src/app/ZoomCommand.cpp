#include "app/ZoomCommand.h"

#include <algorithm>

#include "app/MainFrame.h"
#include "dialogs/PropFont.h"
#include "document/DocSettingsStore.h"
#include "resources/CommandTable.h"
#include "views/MakimonoViewBase.h"

namespace {

constexpr int kZoomStep = 1;  // pixels: the sheet's spin button steps the same

// A fixed size, as a browser's Ctrl+0: the stored default follows the last book read, so after
// a zoom and a restart it would be the zoomed size itself.
int StandardFontSize() { return FirstRunDocSettings().m_nFontSize; }

}  // namespace

BOOL RunZoomCommand(CMainFrame& frame, UINT nID) {
  int wanted = 0;
  CMakimonoViewBase* view = frame.GetPageView();
  const int now = view ? view->GetDipSizes().fontSize : 0;
  switch (nID) {
    case resources::ID_ZOOM_IN: wanted = now + kZoomStep; break;
    case resources::ID_ZOOM_OUT: wanted = now - kZoomStep; break;
    case resources::ID_ZOOM_RESET: wanted = StandardFontSize(); break;
    default: return FALSE;
  }
  if (!view) return TRUE;
  wanted = std::clamp(wanted, CPropFont::kMinFontSize, CPropFont::kMaxFontSize);
  // At a limit nothing is laid out again: a held key costs nothing there.
  const CMakimonoViewBase::DipSizes dip = view->GetDipSizes();
  if (wanted == dip.fontSize && wanted == dip.pitchFontSize) return TRUE;
  // As the sheet sets it: the pitch follows the body size.
  DocSettings settings = view->DipSettings();
  settings.m_nFontSize = wanted;
  view->SetDipSettings(settings);
  view->Relayout();
  return TRUE;
}
