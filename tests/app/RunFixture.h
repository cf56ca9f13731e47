#pragma once
// A started program in a temporary home and start directory, with a virtual clock and the scripted
// host; small data points for its runs.

#include "support/TempDir.h"

#include "app/Morvax.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ScriptedHost.h"
#include "platform/Clock.h"
#include "run/RunDoc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A data point that counts its destructions.
struct CountedDataPoint : CDataPointDoc {
    explicit CountedDataPoint(const CAcquisitionParams& params, int* destroyed)
        : CDataPointDoc(params), m_pDestroyed(destroyed) {}
    ~CountedDataPoint() override { ++*m_pDestroyed; }
    int* m_pDestroyed;
};

class RunFixture : public ::testing::Test {
public:
    RunFixture()
    {
        m_App.InitInstance();
        m_App.m_PreviewShrink = 2;  // previews of the small pictures: 3 × 2
        m_Host.Clear();
    }

    // 6 × 4 cell pictures, no laser picture.
    static CAcquisitionParams SmallParams(DWORD storeCycle = 0)
    {
        CAcquisitionParams p;
        p.m_Width = 12;
        p.m_Height = 8;
        p.m_CellBinning = 2;
        p.m_SeparateLaserImage = 0;
        p.m_StoreCycle = storeCycle;
        return p;
    }

protected:
    std::unique_ptr<CDataPointDoc> NewDataPoint(DWORD storeCycle = 0)
    {
        auto dp = std::make_unique<CDataPointDoc>(SmallParams(storeCycle));
        dp->m_pCell->Set16(1, 1, 0x1234);
        return dp;
    }

    // The day's directory of the run tree.
    CString DateDirectory() const
    {
        return m_Dir.Directory() + "Morvax/Data/" + CTime::GetCurrentTime().Format("%y%m%d") + "/";
    }

    TempDir m_Dir;
    ScopedEnvironment m_Home{"HOME", m_Dir.path.string()};  // before the program takes its root from it
    ScopedWorkingDirectory m_Cwd{m_Dir};
    VirtualClock m_Clock{1700000000};
    ScopedClock m_UseClock{m_Clock};
    CScriptedHost m_Host;
    CMorvaxApp m_App;
};
