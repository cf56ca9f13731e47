/*
 * Thin forwarders from beam control to the host's message box and status pane.
 */
#include "beam/BeamUserOutput.h"

#include "framework/Frame.h"
#include "framework/Host.h"
#include "resource/Resource.h"

void BeamMessageBox(const CString& text)
{
    AfxMessageBox(text);
}

void BeamStatusText(const CString& text)
{
    AfxSetStatusPaneText(ID_INDICATOR_MESSAGE, text);
}
