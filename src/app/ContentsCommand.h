#pragma once
// The contents command of the main frame: lists the book's headings and goes to the one chosen.
class CMainFrame;

void RunContentsCommand(CMainFrame& frame);
