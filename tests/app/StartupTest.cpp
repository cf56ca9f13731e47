/*
 * Checks what the program's start-up and shutdown do inside the test's own directory, scripted
 * host, virtual clock and simulated board: when the parameter file is written, when hardware is
 * used, what the first File New opens, and what a failed start or a shutdown leaves behind. Each
 * test builds a CMorvaxApp and calls InitInstance. Where the app sits in its own block, its
 * destructor runs at the block's end, so the checks after the block see what the program does at
 * exit.
 */
#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "app/StartEnvironment.h"
#include "beam/BeamGuiding.h"
#include "beam/Microscope.h"
#include "framework/DocTemplate.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "resource/Resource.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

namespace {

class StartupTest : public ::testing::Test, protected StartEnvironment {
protected:
};

TEST_F(StartupTest, FirstInstanceWithoutParameterFileStartsWithDefaultsAndWritesThemAtExit)
{
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(m_Host.Messages().empty());
        EXPECT_TRUE(app.IsFirstInstance());
        EXPECT_TRUE(app.IsHardwareUsed());
        auto* frame = DynamicDowncast<CMainFrame>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsZoomed());
        // The defaults reach the file only at exit, when the app is destroyed at the end of this
        // block.
        EXPECT_FALSE(FileExists(m_Dir / "Params.dat"));
    }
    EXPECT_TRUE(FileExists(m_Dir / "Params.dat"));
}

TEST_F(StartupTest, SecondInstanceRunsWithoutHardwareAndKeepsTheOthersLock)
{
    // Taking the lock first makes the app started next find another instance running.
    InstanceLock first;
    ASSERT_TRUE(first.Acquire("MorvaxMutex"));
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(m_Host.MessageTexts(),
                  std::vector<CString>{"CMorvaxApp::InitInstance: Another instance of Morvax is running. Disabling "
                                       "hardware access. "});
        EXPECT_FALSE(app.IsHardwareUsed());
        app.GetMicroscope()->SwitchLight(true);  // state only: no board call
    }
    // The app's exit must leave alone a lock it never took, so a third acquire still fails.
    EXPECT_TRUE(first.IsHeld());
    InstanceLock third;
    EXPECT_FALSE(third.Acquire("MorvaxMutex"));
    // An empty call list proves that, with hardware off, switching the light only changed state.
    EXPECT_TRUE(m_Board.Calls().empty());
}

TEST_F(StartupTest, HardwareDecisionFollowsTheLoadedParametersAndTheDeviceOption)
{
    {
        CMorvaxApp app;
        app.m_HardwareAccess = false;
        // The next app reads this file during InitInstance, so it starts with hardware access off.
        ASSERT_TRUE(app.SaveParameters("Params.dat"));
    }
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(app.IsHardwareUsed());  // read at step 22, decided at step 23
        // Set before exit so that the parameter file written at exit holds true, which the last
        // app loads.
        app.m_HardwareAccess = true;
    }
    char program[] = "morvax", option[] = "--devices=none";
    char* argv[] = {program, option};
    CMorvaxApp app;
    app.SetArguments(2, argv);
    ASSERT_TRUE(app.InitInstance());
    // The parameter loaded from the file stays true; the option alone keeps the hardware unused.
    EXPECT_TRUE(app.m_HardwareAccess);
    EXPECT_FALSE(app.IsHardwareUsed());
}

TEST_F(StartupTest, FirstFileNewOfTheProcessOpensNothing)
{
    CMorvaxApp app;
    EXPECT_FALSE(app.m_FirstFileNewDone);
    ASSERT_TRUE(app.InitInstance());  // the empty command line is a File New
    EXPECT_TRUE(app.m_FirstFileNewDone);
    // No template holds a document after the first File New.
    for (CDocTemplate* tmpl : app.GetDocTemplates()) EXPECT_EQ(tmpl->GetDocumentCount(), 0u);
}

TEST_F(StartupTest, FailedMainFrameEndsStartupWithoutTouchingTheParameterFile)
{
    ASSERT_TRUE(WriteFileAtomically("Params.dat", std::vector<uint8_t>{1, 2, 3}));
    // The host's script makes creating the main frame fail, so InitInstance returns false.
    m_Host.FailCreation(RUNTIME_CLASS(CMainFrame));
    {
        CMorvaxApp app;
        EXPECT_FALSE(app.InitInstance());
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile("Params.dat", bytes));
    // The three bytes are unchanged: the failed start neither rewrote nor removed the file.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(StartupTest, ShutdownLeavesTheBeamOffAndTheLightOff)
{
    {
        CMorvaxApp app;
        ASSERT_TRUE(app.InitInstance());
        app.GetMicroscope()->SwitchLight(true);
        // The beam is switched through the command route, as the menu does.
        app.m_pMainWnd->OnCmdMsg(ID_BEAM_ON_OFF);
        EXPECT_EQ(app.m_pMainWnd->QueryCommand(ID_BEAM_ON_OFF).m_nCheck, 1);
        EXPECT_EQ(app.m_pMainWnd->QueryCommand(ID_MICROSCOPE_LIGHT).m_nCheck, 1);
    }
    EXPECT_EQ(m_Board.Line(0), false);  // light
    EXPECT_EQ(m_Board.Line(1), false);  // laser intensity
}

}  // namespace
