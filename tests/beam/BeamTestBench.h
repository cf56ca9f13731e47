#pragma once
// Test set-up for beam control: a simulated board and a virtual clock installed for the test, and a
// record of the messages and status texts beam control shows.

#include "beam/BeamUserOutput.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class BeamTestBench : public ::testing::Test {
protected:
    BeamTestBench()
    {
        m_PreviousOutput = SetBeamUserOutput({[this](const CString& text) { messages.push_back(text); },
                                              [this](const CString& text) { statusTexts.push_back(text); }});
    }
    ~BeamTestBench() override { SetBeamUserOutput(m_PreviousOutput); }

    SimulatedBoard board;
    VirtualClock clock;
    std::vector<CString> messages;
    std::vector<CString> statusTexts;

private:
    ScopedBoard m_ScopedBoard{board};
    ScopedClock m_ScopedClock{clock};
    BeamUserOutput m_PreviousOutput;
};
