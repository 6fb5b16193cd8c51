#pragma once
// The application object: one running copy, the page view chosen by "AntiAlias", the document
// template, the command line, and File-Open.
#include <memory>
#include <string>

#include "platform/InstanceGuard.h"
#include "platform/SignalWatcher.h"
#include "platform/WinApp.h"

class CTanzakuApp : public CWinApp {
 public:
  // `commandLine` is the whole command line: the path of a file to open, unaltered.
  explicit CTanzakuApp(std::u16string commandLine);
  ~CTanzakuApp() override;

  BOOL StartApplication() override;
  int EndApplication() override;
  BOOL OnCmdMsg(UINT nID) override;

  void OnFileOpen();
  // Another copy asked for the window.
  void OnActivationRequest();
  // SIGTERM, SIGINT or SIGHUP: the reading is stored and the window closes.
  void OnCloseSignal();
  // The page view's record, "DefaultVal" and "ResumeFile" written now if they changed.
  void SaveReadingNow();

  // Whether start-up got as far as showing the main window.
  bool Started() const { return m_bStarted; }
  // Whether this copy found another one running and handed over to it.
  bool IsSecondCopy() const { return m_bSecondCopy; }

  // The single-instance guard, held from start-up to the end.
  platform::InstanceGuard m_hInstanceMutex;

  // The folder of the file chosen last in the File-Open dialog during this run.
  static std::u16string s_strLastFolder;

 private:
  std::u16string m_strCommandLine;
  bool m_bSecondCopy = false;
  bool m_bStarted = false;
  std::unique_ptr<platform::SignalWatcher> m_signals;
};
