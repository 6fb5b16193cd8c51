#pragma once
// The main window: the command bar with menu and toolbar, the command handlers that open the
// dialogs and call the page view, and the application settings for the run: the page view it
// holds is handed them at its creation and draws with their overlap and colours.
#include <memory>
#include <string>

#include "document/DisplaySettings.h"
#include "document/SettingsStore.h"
#include "platform/FrameWnd.h"
#include "platform/Registry.h"

class CMakimonoViewBase;

// The settings come first among the bases so that they outlive the view the window part destroys.
class CMainFrame : public settings::AppSettings, public CFrameWnd {
 public:
  int OnCreate() override;
  void OnDestroy() override;
  void OnPostDestroy() override;
  BOOL OnCmdMsg(UINT nID) override;

  CMakimonoViewBase* GetPageView() const;
  DisplaySettings GetDisplaySettings() const { return DisplaySettingsOf(*this); }

  void OnFind();
  void OnJumpFirst();
  void OnJump();
  void OnDocSettings();
  void OnDeleteSettings();
  void OnEditor();
  void OnAppSettings();

  std::u16string m_strFindWhat;
  BOOL m_bFindReadings = TRUE;  // ルビも検索, checked until the user clears it
  int m_nFindStart = 0;
  std::u16string m_strFindPath;  // the document m_nFindStart belongs to

 private:
  // What closing stores (the book's record, "DefaultVal", "ResumeFile", the recent files) is
  // one transaction, from the frame's destruction to the end of its view's.
  std::unique_ptr<platform::RegGroup> m_pClosingWrites;

  // Asks the page view to paint when the message is dispatched, before a dialog opens.
  void PostPaintToView();
};
