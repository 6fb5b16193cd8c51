#pragma once
// The stale-settings cleanup command of the main frame; the dialog does the work.
class CMainFrame;

void RunStaleSettingsCommand(CMainFrame& frame);
