// A real board's failures reach the user with the system's reason after the status text.

#include "beam/Microscope.h"
#include "platform/ComediBoard.h"

#include "BeamTestBench.h"

#include <gtest/gtest.h>

namespace {

using ComediBoardReportTest = BeamTestBench;

TEST_F(ComediBoardReportTest, FailureNamesTheCallSiteTheStatusAndTheSystemsReason)
{
    ComediBoard comedi("/nonexistent/comedi9");
    ScopedBoard useComedi(comedi);
    CMicroscope light;
    light.InitialUpdate(true);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0].rfind("CMicroscope::InitialUpdate DIG_Line_Config\nBoard error -1: no board with this "
                                  "device number: comedi_open /nonexistent/comedi9: ",
                                  0),
              0u)
        << Messages()[0];
}

}  // namespace
