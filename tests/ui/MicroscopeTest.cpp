/*
 * Drives the microscope light against the bench's simulated board and virtual clock. The tests
 * check which digital-line calls reach the board, how long switching on waits, what happens
 * without hardware or when a call fails, and that destroying the object turns the light off.
 */
#include "beam/Microscope.h"

#include "BeamTestBench.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;
using MicroscopeTest = BeamTestBench;

TEST_F(MicroscopeTest, InitialUpdateConfiguresBothLinesWithoutWritingThem)
{
    CMicroscope light;
    light.InitialUpdate(true);
    EXPECT_EQ(board.CallTexts(), (Texts{"DIG_Line_Config(1, 0, 0, 1)", "DIG_Line_Config(1, 0, 1, 1)"}));
    EXPECT_FALSE(light.IsLightOn());
}

TEST_F(MicroscopeTest, SwitchingOnWaitsOnceSwitchingOffNever)
{
    CMicroscope light;
    light.InitialUpdate(true);
    // Clearing the configuration calls leaves only the output writes in the list checked at the
    // end.
    board.ClearCalls();
    const uint32_t start = clock.TickCount();

    light.SwitchLight(true);
    // Switching on advances the clock by 500 ticks; switching on again while already on neither
    // waits nor writes, so the list holds just one on write and one off write.
    EXPECT_EQ(clock.TickCount() - start, 500u);
    light.SwitchLight(true);
    EXPECT_EQ(clock.TickCount() - start, 500u);
    EXPECT_TRUE(board.Line(0));
    light.ToggleLight();
    // Switching off, here through ToggleLight, costs no ticks.
    EXPECT_EQ(clock.TickCount() - start, 500u);
    EXPECT_FALSE(light.IsLightOn());
    EXPECT_EQ(board.CallTexts(), (Texts{"DIG_Out_Line(1, 0, 0, 1)", "DIG_Out_Line(1, 0, 0, 0)"}));
}

TEST_F(MicroscopeTest, WithoutHardwareTheLightStaysOff)
{
    CMicroscope light;
    light.InitialUpdate(false);
    light.SwitchLight(true);
    EXPECT_FALSE(light.IsLightOn());
    EXPECT_EQ(clock.TickCount(), 0u);
    EXPECT_TRUE(board.Calls().empty());
}

TEST_F(MicroscopeTest, AFailedSwitchIsReportedAndTheStateFollowsAnyway)
{
    CMicroscope light;
    light.InitialUpdate(true);
    // The state is still set to on despite the failing write, and the report gives the caller, the
    // board call and the status text.
    board.FailCall("DIG_Out_Line", BoardStatus::kNoDevice);
    light.SwitchLight(true);
    EXPECT_TRUE(light.IsLightOn());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "CMicroscope::SwitchLight DIG_Out_Line\nBoard error -1: no board with this device number");
}

TEST_F(MicroscopeTest, DestructionSwitchesTheLightOff)
{
    {
        CMicroscope light;
        light.InitialUpdate(true);
        light.SwitchLight(true);
        // Only what the destructor writes remains in the call list.
        board.ClearCalls();
    }
    EXPECT_EQ(board.CallTexts(), (Texts{"DIG_Out_Line(1, 0, 0, 0)"}));
    EXPECT_FALSE(board.Line(0));
}

}  // namespace
