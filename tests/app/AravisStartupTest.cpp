// The device option for real cameras: --devices=aravis with --camera=ID opens that camera at start-up.

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "app/StartEnvironment.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

// Parameterised start-up check of the program with --devices=aravis. Each case builds a three-word
// command line with one --camera value, runs InitInstance and compares the acquisition's camera
// kind with the case. Start-up succeeds, hardware counts as used and the host gets no message
// whether or not the named camera is attached.
struct CameraOptionCase {
    const char* camera;
    int kind;
};

class AravisStartupTest : public ::testing::TestWithParam<CameraOptionCase>, protected StartEnvironment {
protected:
};

TEST_P(AravisStartupTest, TheChosenCameraIsOpenedOrNoneIsFound)
{
    std::string cameraOption = std::string("--camera=") + GetParam().camera;
    char program[] = "morvax", devices[] = "--devices=aravis";
    // argv entries must be writable char pointers, so the program name and device option sit in
    // local arrays and the camera option lends its buffer through data().
    char* argv[] = {program, devices, cameraOption.data()};
    CMorvaxApp app;
    app.SetArguments(3, argv);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetDevices(), CMorvaxApp::Devices::Aravis);
    EXPECT_TRUE(app.IsHardwareUsed());
    EXPECT_EQ(app.GetAcquisition()->m_CameraKind, GetParam().kind);
    EXPECT_TRUE(m_Host.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cameras, AravisStartupTest,
                         ::testing::Values(CameraOptionCase{"Fake_1", CAcquisition::kFliCamera},
                                           CameraOptionCase{"Fake_1-not-attached", CAcquisition::kNoCamera}),
                         [](const ::testing::TestParamInfo<CameraOptionCase>& info) {
                             // Names are chosen by index alone, so the Values list must keep the
                             // attached camera first and the missing one second.
                             return info.index == 0 ? std::string("Attached") : std::string("NotAttached");
                         });

}  // namespace
