#include "app/AppSettingsCommand.h"

#include <string>

#include "app/AppSettingsDlg.h"
#include "app/MainFrame.h"
#include "app/SettingsStore.h"
#include "layout/MakimonoViewBase.h"
#include "platform/Host.h"

namespace {

// The stored settings into the frame.
void ReadStoredSettings(CMainFrame& frame) {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) {
    // A store that cannot be read holds nothing newer than the frame: what the frame holds was
    // read at its creation or confirmed earlier in this run, and is shown again.
    if (frame.m_strEditorCommand.empty())
      frame.m_strEditorCommand = appsettings::kDefaultEditorCommand;
    return;
  }
  frame.m_strEditorCommand = settings::ReadString(*key, settings::kEditorCommand.name)
                                 .value_or(std::u16string(appsettings::kDefaultEditorCommand));
  frame.m_bBootResume = settings::ReadOnOff(*key, settings::kBootResume) ? TRUE : FALSE;
  frame.m_bAntiAlias = settings::ReadOnOff(*key, settings::kAntiAlias) ? TRUE : FALSE;
  frame.m_nOverlap = settings::ReadOnOff(*key, settings::kOverlap) ? 1 : 0;
  frame.m_clrFore = settings::ReadColour(*key, settings::kForeColor);
  frame.m_clrBack = settings::ReadColour(*key, settings::kBackColor);
}

// The frame's settings into the store. Each value is written whole or not at all; when the store
// cannot be written it keeps what it had, and the frame keeps the new values for this run.
void WriteSettings(const CMainFrame& frame) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  if (!key) return;
  settings::WriteString(*key, settings::kEditorCommand.name, frame.m_strEditorCommand);
  settings::WriteOnOff(*key, settings::kBootResume, frame.m_bBootResume != FALSE);
  settings::WriteOnOff(*key, settings::kAntiAlias, frame.m_bAntiAlias != FALSE);
  settings::WriteOnOff(*key, settings::kOverlap, frame.m_nOverlap != 0);
  settings::WriteColour(*key, settings::kForeColor, frame.m_clrFore);
  settings::WriteColour(*key, settings::kBackColor, frame.m_clrBack);
  key->Close();
}

}  // namespace

void RunAppSettingsCommand(CMainFrame& frame) {
  CAppSettingsDlg dlg;
  if (CMakimonoViewBase* view = frame.GetPageView()) view->PostMessage(WM_PAINT);

  ReadStoredSettings(frame);
  dlg.m_strEditorCommand = frame.m_strEditorCommand;
  dlg.m_bBootResume = frame.m_bBootResume ? TRUE : FALSE;
  dlg.m_bAntiAlias = frame.m_bAntiAlias ? TRUE : FALSE;
  dlg.m_bOverlap = frame.m_nOverlap != 0 ? TRUE : FALSE;
  dlg.m_clrFore = frame.m_clrFore;
  dlg.m_clrBack = frame.m_clrBack;

  if (dlg.DoModal() == platform::IDOK) {
    frame.m_strEditorCommand = dlg.m_strEditorCommand;
    frame.m_bBootResume = dlg.m_bBootResume ? TRUE : FALSE;
    frame.m_nOverlap = dlg.m_bOverlap ? 1 : 0;
    frame.m_clrFore = dlg.m_clrFore;
    frame.m_clrBack = dlg.m_clrBack;
    const BOOL bAntiAlias = dlg.m_bAntiAlias ? TRUE : FALSE;
    // The view class is chosen at start; this run keeps the one it has.
    if (bAntiAlias != frame.m_bAntiAlias)
      platform::AfxMessageBox(appsettings::kAntiAliasRestartMessage, platform::MB_OK);
    frame.m_bAntiAlias = bAntiAlias;
    WriteSettings(frame);
  }

  if (CMakimonoViewBase* view = frame.GetPageView()) {
    view->RecreateBackBuffer();
    view->Relayout();
  }
}
