#pragma once
// Ctrl++, Ctrl+- and Ctrl+0: the document's body size a step larger, smaller, or back to the
// size a new document gets, held at the document-settings sheet's limits.
#include "platform/Types.h"

class CMainFrame;

// TRUE when `nID` is one of the zoom commands (run, or held at a limit).
BOOL RunZoomCommand(CMainFrame& frame, UINT nID);
