#pragma once
// What a test of the program's start-up runs in: a home and working directory of its own (so the
// parameter file and the run tree are the test's), a scripted host, the virtual clock and a
// simulated board.

#include "framework/ScriptedHost.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"
#include "support/TempDir.h"

class StartEnvironment {
protected:
    StartEnvironment() : m_Cwd(m_Dir) {}

    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    ScopedEnvironment m_Home{"HOME", m_Dir.path.string()};
    CScriptedHost m_Host;
    VirtualClock m_Clock;
    ScopedClock m_UseClock{m_Clock};
    SimulatedBoard m_Board;
    ScopedBoard m_UseBoard{m_Board};
};
