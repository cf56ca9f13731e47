#include "beam/BeamUserOutput.h"

#include "framework/Host.h"
#include "framework/WinApp.h"
#include "resource/Resource.h"
#include "ui/MainFrm.h"

void BeamMessageBox(const CString& text)
{
    AfxMessageBox(text);
}

void BeamStatusText(const CString& text)
{
    if (auto* frame = DynamicDowncast<CMainFrame>(AfxGetMainWnd()))
        frame->GetStatusBar().SetPaneTextById(ID_INDICATOR_MESSAGE, text);
}
