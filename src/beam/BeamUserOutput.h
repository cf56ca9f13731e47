#pragma once
// Where beam control reaches the user: the host's message box and the status bar pane of the main
// frame. Until the host is wired they go to standard error (messages) and nowhere (status texts);
// tests and tools may capture both.

#include "framework/String.h"

#include <functional>

void BeamMessageBox(const CString& text);
void BeamStatusText(const CString& text);

struct BeamUserOutput {
    std::function<void(const CString&)> messageBox;
    std::function<void(const CString&)> statusText;
};
// Replaces the outputs; returns the previous ones. An empty function restores the default.
BeamUserOutput SetBeamUserOutput(BeamUserOutput output);
