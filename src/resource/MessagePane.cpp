/*
 * Shows text in the status bar's message pane through the pane's format string, optionally writing
 * it to the trace output first.
 */
#include "resource/MessagePane.h"

#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/Resources.h"
#include "resource/Resource.h"

void ShowInMessagePane(const CString& text)
{
    AfxSetStatusPaneText(ID_INDICATOR_MESSAGE, Format(AfxLoadString(ID_INDICATOR_MESSAGE).c_str(), text.c_str()));
}

void ShowMessagePaneText(const CString& text)
{
    TRACE("%s\n", text.c_str());
    ShowInMessagePane(text);
}
