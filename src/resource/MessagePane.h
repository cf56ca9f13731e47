#pragma once
// The message pane of the main window's status bar ("%s" of its string resource), where the
// subsystems show their progress and problems; nothing is shown without a main window.

#include "framework/String.h"

void ShowInMessagePane(const CString& text);
// The same, and written to the diagnostic output too (standard error).
void ShowMessagePaneText(const CString& text);
