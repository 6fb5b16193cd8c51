#pragma once
// The document-settings command (文書設定, Ctrl+P) of the main frame.
class CMainFrame;

// Shows the page view's per-document settings in the sheet; on OK they go back into the view,
// which lays the document out again at once. Nothing is stored here: the view stores its
// settings when the document is closed or switched. Without a page view nothing happens.
void RunDocSettingsCommand(CMainFrame& frame);
