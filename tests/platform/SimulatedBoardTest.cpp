/*
 * Checks the simulated data-acquisition board, which records every call with its arguments, keeps
 * its analog outputs and digital lines only after calls that succeed, and plays a waveform buffer
 * it reads in place from the caller's memory. Output arguments are left out of the recorded text,
 * failures can be planned per function, and the call record is trimmed on long runs.
 */
#include "platform/SimulatedBoard.h"

#include <gtest/gtest.h>

namespace {

// The four output channels used by each waveform call.
const int16_t kChannels[4] = {0, 1, 2, 3};

TEST(SimulatedBoard, RecordsEveryCallWithItsArguments)
{
    SimulatedBoard board;
    board.AO_VWrite(1, 2, -1.25);
    board.WFM_DB_Config(1, 4, kChannels, 1, 0, 0);
    int16_t timebase = 0;
    uint32_t interval = 0;
    board.WFM_Rate(1000, 0, &timebase, &interval);
    ASSERT_EQ(board.Calls().size(), 3u);
    EXPECT_EQ(board.Calls()[0].function, "AO_VWrite");
    EXPECT_EQ(board.Calls()[0].args, (std::vector<double>{1, 2, -1.25}));
    EXPECT_EQ(board.Calls()[1].channels, (std::vector<int16_t>{0, 1, 2, 3}));
    // The record text leaves out WFM_Rate's two output pointers and shows the channel array in
    // braces.
    EXPECT_EQ(board.CallTexts(), (std::vector<std::string>{"AO_VWrite(1, 2, -1.25)",
                                                           "WFM_DB_Config(1, 4, {0 1 2 3}, 1, 0, 0)",
                                                           "WFM_Rate(1000, 0)"}));
    EXPECT_EQ(timebase, SimulatedBoard::kTimebase20MHz);
    // At 20 MHz, 1000 updates per second take 20,000,000 / 1000 = 20000 ticks.
    EXPECT_EQ(interval, 20000u);
}

TEST(SimulatedBoard, OutputsFollowSuccessfulCallsOnly)
{
    SimulatedBoard board;
    EXPECT_EQ(board.AO_VWrite(1, 3, 2.5), BoardStatus::kOk);
    EXPECT_EQ(board.Voltage(3), 2.5);
    // The clipped write still sets the output, to -10 V, and reports it through the status.
    EXPECT_EQ(board.AO_VWrite(1, 3, -11), BoardStatus::kVoltageClipped);
    EXPECT_EQ(board.Voltage(3), -10.0);
    EXPECT_EQ(board.AO_VWrite(2, 3, 1), BoardStatus::kNoDevice);
    EXPECT_EQ(board.AO_VWrite(1, 4, 1), BoardStatus::kBadChannel);

    // A line must be an output before it can be written.
    EXPECT_EQ(board.DIG_Out_Line(1, 0, 1, 1), BoardStatus::kLineNotOutput);
    EXPECT_FALSE(board.Line(1));
    EXPECT_EQ(board.DIG_Line_Config(1, 0, 1, 1), BoardStatus::kOk);
    EXPECT_EQ(board.DIG_Out_Line(1, 0, 1, 1), BoardStatus::kOk);
    EXPECT_TRUE(board.Line(1));

    // The next two DIG_Out_Line calls fail with kBadLine and leave the line high; the third goes
    // through again.
    board.FailCall("DIG_Out_Line", BoardStatus::kBadLine, 2);
    EXPECT_EQ(board.DIG_Out_Line(1, 0, 1, 0), BoardStatus::kBadLine);
    EXPECT_EQ(board.DIG_Out_Line(1, 0, 1, 0), BoardStatus::kBadLine);
    EXPECT_TRUE(board.Line(1));
    EXPECT_EQ(board.DIG_Out_Line(1, 0, 1, 0), BoardStatus::kOk);
    EXPECT_FALSE(board.Line(1));
    // Four AO_VWrite, one DIG_Line_Config and five DIG_Out_Line calls.
    EXPECT_EQ(board.Calls().size(), 10u);  // failed calls are recorded too
}

TEST(SimulatedBoard, PlaysTheRegisteredBufferInPlaceUntilCleared)
{
    SimulatedBoard board;
    std::vector<int16_t> buffer = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(board.WFM_Group_Setup(1, 4, kChannels, 1), BoardStatus::kOk);
    // Starting before any WFM_Load is refused.
    EXPECT_EQ(board.WFM_Group_Control(1, 1, 1), BoardStatus::kNoWaveform);
    EXPECT_EQ(board.WFM_Load(1, 4, kChannels, buffer.data(), 8, 0, 0), BoardStatus::kOk);
    int16_t timebase = 0;
    uint32_t interval = 0;
    EXPECT_EQ(board.WFM_Rate(100000, 0, &timebase, &interval), BoardStatus::kOk);
    EXPECT_EQ(board.WFM_ClockRate(1, 1, 0, timebase, interval, 0), BoardStatus::kOk);
    EXPECT_TRUE(board.PlayedBuffer().empty());
    EXPECT_EQ(board.WFM_Group_Control(1, 1, 1), BoardStatus::kOk);
    EXPECT_EQ(board.UpdateRate(), 100000.0);

    // The board reads the caller's buffer rather than a copy taken at load, so a later change
    // shows up in what it plays.
    buffer[7] = -8;
    EXPECT_EQ(board.PlayedBuffer(), buffer);
    EXPECT_EQ(board.WFM_Group_Control(1, 1, 0), BoardStatus::kOk);
    EXPECT_FALSE(board.IsPlaying());
    EXPECT_EQ(board.LoadedBuffer(), nullptr);
}

TEST(SimulatedBoard, RefusesRatesItCannotClock)
{
    SimulatedBoard board;
    int16_t timebase = 0;
    uint32_t interval = 0;
    EXPECT_EQ(board.WFM_Rate(0, 0, &timebase, &interval), BoardStatus::kBadRate);
    // A rate of 1e6 is clocked as 20 ticks of the 20 MHz timebase.
    EXPECT_EQ(board.WFM_Rate(2e7, 0, &timebase, &interval), BoardStatus::kBadRate);
    EXPECT_EQ(board.WFM_Rate(1e6, 0, &timebase, &interval), BoardStatus::kOk);
    EXPECT_EQ(interval, 20u);
}

}  // namespace

namespace {

TEST(SimulatedBoard, ALongRunKeepsOnlyTheLatestCalls)
{
    SimulatedBoard board;
    board.DIG_Line_Config(1, 0, 0, 1);
    // With the config call, this makes exactly total calls.
    const size_t total = 2 * SimulatedBoard::kMaxRecordedCalls + 10;
    for (size_t i = 1; i < total; ++i) board.DIG_Out_Line(1, 0, 0, int16_t(i % 2));
    EXPECT_LE(board.Calls().size(), 2 * SimulatedBoard::kMaxRecordedCalls);
    EXPECT_GE(board.Calls().size(), SimulatedBoard::kMaxRecordedCalls);
    // Trimming drops the oldest calls, so the last call is always kept.
    EXPECT_EQ(board.Calls().back().args, (std::vector<double>{1, 0, 0, double((total - 1) % 2)}));
}

}  // namespace
