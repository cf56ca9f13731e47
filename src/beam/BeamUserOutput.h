#pragma once
// Where beam control reaches the user: the host's message box and the message pane (32788) of the
// main frame's status bar.

#include "framework/String.h"

void BeamMessageBox(const CString& text);
// Nothing happens without a main frame (headless tools, tests without windows).
void BeamStatusText(const CString& text);
