#include "app/AppSettingsCommand.h"

#include <string>

#include "app/MainFrame.h"
#include "dialogs/AppSettingsDlg.h"
#include "document/SettingsStore.h"
#include "platform/Host.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoViewBase.h"

namespace {

// The stored settings into the frame. A store that cannot be read holds nothing newer than the
// frame: what the frame holds was read at its creation or confirmed earlier in this run, and is
// shown again.
void ReadStoredSettings(CMainFrame& frame) {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  settings::ReadAppSettings(key ? &*key : nullptr, frame);
}

// The frame's settings into the store. Each value is written whole or not at all; when the store
// cannot be written it keeps what it had, and the frame keeps the new values for this run.
void WriteSettings(const CMainFrame& frame) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  if (!key) return;
  settings::WriteAppSettings(*key, frame);
  key->Close();
}

// The direct and the smooth view turn into each other without a restart; the anti-aliased view
// is another class, chosen at start. False when `pageView` needs a restart.
bool ShowInPlace(CMainFrame& frame, int pageView) {
  auto* view = dynamic_cast<CMakimonoLegacyView*>(frame.GetPageView());
  if (!view || (pageView != 0 && pageView != 2)) return false;
  view->SetSmoothGlyphs(pageView == 2);  // the Relayout below makes the fonts anew
  return true;
}

}  // namespace

void RunAppSettingsCommand(CMainFrame& frame) {
  CAppSettingsDlg dlg;
  if (CMakimonoViewBase* view = frame.GetPageView()) view->PostMessage(WM_PAINT);

  ReadStoredSettings(frame);
  settings::CopyAppSettings(frame, dlg);

  if (dlg.DoModal() == platform::IDOK) {
    const int pageViewBefore = frame.m_bAntiAlias;
    settings::CopyAppSettings(dlg, frame);
    if (frame.m_bAntiAlias != pageViewBefore && !ShowInPlace(frame, frame.m_bAntiAlias))
      platform::AfxMessageBox(appsettings::kAntiAliasRestartMessage, platform::MB_OK);
    WriteSettings(frame);
  }

  if (CMakimonoViewBase* view = frame.GetPageView()) {
    view->RecreateBackBuffer();
    view->Relayout();
    view->WarnOfUnreadableColours();
  }
}
