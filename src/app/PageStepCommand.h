#pragma once
// A page or a line forward or back as commands: what the wheel and scripts step by.
#include "platform/Types.h"

class CMainFrame;

// TRUE when `nID` is one of the step commands.
BOOL RunPageStepCommand(CMainFrame& frame, UINT nID);
