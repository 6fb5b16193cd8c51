#pragma once
// The main window: the command bar with menu and toolbar, the command handlers that open the
// dialogs and call the page view, and the display settings the page views draw with.
#include <string>

#include "app/DisplaySettings.h"
#include "platform/FrameWnd.h"
#include "platform/Gdi.h"

class CMakimonoViewBase;

class CMainFrame : public CFrameWnd {
 public:
  int OnCreate() override;
  void OnDestroy() override;
  BOOL OnCmdMsg(UINT nID) override;

  CMakimonoViewBase* GetPageView() const;
  DisplaySettings GetDisplaySettings() const { return {m_nOverlap, m_clrFore, m_clrBack}; }

  void OnFind();
  void OnJumpFirst();
  void OnJump();
  void OnDocSettings();
  void OnDeleteSettings();
  void OnEditor();
  void OnAppSettings();

  std::u16string m_strFindWhat;
  int m_nFindStart = 0;
  std::u16string m_strEditorCommand;
  BOOL m_bBootResume = FALSE;
  BOOL m_bAntiAlias = FALSE;
  int m_nOverlap = 0;
  platform::COLORREF m_clrFore = platform::RGB(0, 0, 0);
  platform::COLORREF m_clrBack = platform::RGB(255, 255, 255);

 private:
  // Asks the page view to paint when the message is dispatched, before a dialog opens.
  void PostPaintToView();
};
