#pragma once
// Test set-up for beam control: a simulated board, a virtual clock and the scripted host installed
// for the test, and a main frame whose message pane shows the status texts.

#include "framework/ScriptedHost.h"
#include "framework/WinApp.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"
#include "resource/Resource.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class BeamTestBench : public ::testing::Test {
protected:
    BeamTestBench()
    {
        auto* frame = new CMainFrame;
        if (frame->LoadFrame(IDR_MAINFRAME)) app.m_pMainWnd = frame;
        else delete frame;
    }

    std::vector<CString> Messages() const { return host.MessageTexts(); }
    CString StatusText() const
    {
        auto* frame = DynamicDowncast<CMainFrame>(app.m_pMainWnd);
        if (!frame) return "(no main frame)";
        const CStatusBar& bar = frame->GetStatusBar();
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_MESSAGE));
    }

    SimulatedBoard board;
    VirtualClock clock;
    CScriptedHost host;
    CWinApp app{"Morvax"};

private:
    ScopedBoard m_ScopedBoard{board};
    ScopedClock m_ScopedClock{clock};
};
