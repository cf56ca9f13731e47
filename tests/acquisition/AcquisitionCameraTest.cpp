/*
 * Tests CAcquisition's camera detection, the fitting of the camera window to the sensor and the
 * binnings, the synthetic test pictures and the acquisition parameters dialog. Each detection case
 * arranges a simulated library camera and a simulated camera server, runs Init, and checks the
 * camera kind chosen, the messages shown and what was held or released afterwards. Window cases
 * set a window and binnings on CAcquisitionParams and compare FitWindowToSensor's verdict and the
 * window it leaves; further tests repeat the fit to check that it settles and never empties the
 * window. Dialog tests queue edits and button presses on the scripted host, and these act on the
 * dialog EditParameters opens.
 */
#include "acquisition/Acquisition.h"
#include "framework/Dialog.h"
#include "framework/ScriptedHost.h"
#include "imaging/Image.h"
#include "platform/Clock.h"
#include "platform/SimulatedCamera.h"
#include "platform/SimulatedCameraServer.h"
#include "platform/SimulatedScene.h"
#include "resource/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// ---- Camera detection ----

const std::string kColumns = std::to_string(SimulatedScene::kSensorColumns);
// Both sensor sizes are kept as text so the expected call logs follow the simulated scene's sensor
// instead of fixed numbers.
const std::string kRows = std::to_string(SimulatedScene::kSensorRows);

// One detection case: how the library camera and the server are arranged, and what Init must then
// report.
struct Detection {
    const char* name;
    bool libraryCamera;                    // the camera library lists a camera
    const char* libraryFailure;            // a set-up call of the library that fails, or null
    bool server;                           // a camera server is registered
    // Prepares the server before Init runs; ServerReady leaves it as it is.
    void (*arrangeServer)(SimulatedCameraServer&);
    // The CAcquisition camera kind that Init must choose.
    int kind;
    bool message;                          // "CAcquisition : InitCamera : FLILib Error"
};

// The arrangement for cases where the server needs no preparation.
void ServerReady(SimulatedCameraServer&) {}

class CameraDetectionTest : public ::testing::TestWithParam<Detection> {
protected:
    // Declared before m_UseClock, which takes it by reference while being constructed.
    VirtualClock m_Clock;
    ScopedClock m_UseClock{m_Clock};
    CScriptedHost m_Host;
    SimulatedCamera m_Camera;
    // Shared, so the test can read use_count to see whether the acquisition still holds the
    // server.
    std::shared_ptr<SimulatedCameraServer> m_pServer = std::make_shared<SimulatedCameraServer>();
};

TEST_P(CameraDetectionTest, KindAndMessage)
{
    const Detection& d = GetParam();
    m_Camera.SetAttached(d.libraryCamera);
    // Makes the named library set-up call fail, so detection has to give up the library camera.
    if (d.libraryFailure) m_Camera.FailCallAt(d.libraryFailure, 1);
    d.arrangeServer(*m_pServer);
    // The library and the server factory are replaced only for this test's scope; the factory
    // returns the shared server only when the case has one, and null otherwise.
    ScopedCameraLibrary library(&m_Camera);
    ScopedCameraServerFactory factory(
        [this, &d]() -> std::shared_ptr<CameraServer> { return d.server ? m_pServer : nullptr; });
    {
        // The inner block destroys the acquisition before the last two checks, so those checks see
        // what its destruction released and closed.
        CAcquisition acquisition(nullptr, nullptr);
        // With true, detection may ask the devices; the test near the end of this group shows that
        // false asks none.
        acquisition.Init(true);
        EXPECT_EQ(acquisition.m_CameraKind, d.kind);
        // A message appears only when a library set-up step fails; all the server failures below
        // stay silent.
        EXPECT_EQ(m_Host.Messages().size(), d.message ? 1u : 0u);
        if (d.message) {
            EXPECT_EQ(m_Host.MessageTexts()[0], "CAcquisition : InitCamera : FLILib Error");
        }
        // The server is kept only while it is the camera.
        EXPECT_EQ(m_pServer.use_count(), d.kind == CAcquisition::kAutomationCamera ? 2 : 1);
    }
    // The list is released in every case; an opened camera is closed at the end.
    EXPECT_EQ(std::count(m_Camera.Calls().begin(), m_Camera.Calls().end(), "FreeList()"), 1);
    // This also holds in the LibraryCamera case, where the camera was opened and in use.
    EXPECT_FALSE(m_Camera.IsOpen());
}

// The cases give the order of preference. A library camera that sets up fully wins. A failing
// library camera shows the message and falls back to the server. The server is chosen only if it
// initialises, reports a usable camera, prepares and ends idle. Each case's name becomes its test
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraDetectionTest,
    ::testing::Values(
        Detection{"LibraryCamera", true, nullptr, true, ServerReady, CAcquisition::kFliCamera, false},
        Detection{"LibrarySetupFailsNoServer", true, "SetTemperature", false, ServerReady, CAcquisition::kNoCamera,
                  true},
        Detection{"LibrarySetupFailsThenServer", true, "SetHBin", true, ServerReady,
                  CAcquisition::kAutomationCamera, true},
        Detection{"LibraryOpenFails", true, "Open", false, ServerReady, CAcquisition::kNoCamera, true},
        Detection{"ServerCamera", false, nullptr, true, ServerReady, CAcquisition::kAutomationCamera, false},
        Detection{"NoServer", false, nullptr, false, ServerReady, CAcquisition::kNoCamera, false},
        Detection{"ServerInitialisationFails", false, nullptr, true,
                  [](SimulatedCameraServer& s) { s.FailCallAt("Initialize", 1); }, CAcquisition::kNoCamera, false},
        Detection{"ServerWithoutUsableCamera", false, nullptr, true,
                  [](SimulatedCameraServer& s) { s.SetCameraCheck(-1); }, CAcquisition::kNoCamera, false},
        Detection{"ServerNotIdleAtTheEnd", false, nullptr, true,
                  [](SimulatedCameraServer& s) { s.SetStatusStuck(true); }, CAcquisition::kNoCamera, false},
        Detection{"ServerPrepareFails", false, nullptr, true,
                  [](SimulatedCameraServer& s) { s.FailCallAt("Prepare", 1); }, CAcquisition::kNoCamera, false}),
    [](const ::testing::TestParamInfo<Detection>& info) { return std::string(info.param.name); });

// Nothing is arranged here, so the library path is taken; the log fixes the exact order of set-up
// calls, ending with the list release.
TEST(CameraDetection, LibraryCameraIsSetUpInOrderWithTheDeviceNameBeforeTheSemicolon)
{
    CScriptedHost host;
    SimulatedCamera camera;
    ScopedCameraLibrary library(&camera);
    CAcquisition acquisition(nullptr, nullptr);
    acquisition.Init(true);
    EXPECT_EQ(camera.OpenedName(), "sim0");
    // The image area spans the whole simulated sensor, so its size is built from the scene
    // constants.
    EXPECT_EQ(camera.Calls(),
              (std::vector<std::string>{"ListDevices(258)", "Open(sim0, 258)", "GetVisibleArea(1)",
                                        "SetImageArea(1, 0, 0, " + kColumns + ", " + kRows + ")", "SetFlushes(1, 10)",
                                        "SetTemperature(1, 15)", "SetExposureTime(1, 50)", "SetFrameType(1, 0)",
                                        "SetBitDepth(1, 1)", "SetHBin(1, 1)", "SetVBin(1, 1)", "FreeList()"}));
}

// Only the server factory is replaced here.
TEST(CameraDetection, ServerCameraIsSetUpInOrder)
{
    CScriptedHost host;
    auto server = std::make_shared<SimulatedCameraServer>();
    ScopedCameraServerFactory factory([server] { return server; });
    CAcquisition acquisition(nullptr, nullptr);
    acquisition.Init(true);
    // ASSERT, so the server's call log is read only when the server camera was really chosen.
    ASSERT_EQ(acquisition.m_CameraKind, CAcquisition::kAutomationCamera);
    const std::vector<std::string>& calls = server->Calls();
    ASSERT_FALSE(calls.empty());
    // rfind(prefix, 0) == 0 checks that the first call starts with Initialize; of its arguments,
    // only the configuration name and the two -1 values are checked.
    EXPECT_EQ(calls.front().rfind("Initialize(", 0), 0u);
    EXPECT_NE(calls.front().find("ap9e_pci.ini, -1, -1"), std::string::npos);
    // Every call after Initialize, in order: the readout size is set after the server's own
    // columns and rows are read, and Prepare is followed by a status query.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
              (std::vector<std::string>{"GetCameraCheck()", "PutGain(0)", "PutOffset(0)", "PutAntiBlooming(0)",
                                        "PutShutterMode(0)", "PutShutterDelay(10)", "PutCoolerSetPoint(-15)",
                                        "PutCoolerOn(1)", "PutBinX(1)", "PutBinY(1)", "PutStartX(0)",
                                        "PutStartY(0)", "GetColumns()", "GetRows()", "PutNumX(" + kColumns + ")",
                                        "PutNumY(" + kRows + ")", "PutTriggerMode(0)", "PutFastReadout(0)",
                                        "PutDebugLevel(0)", "Prepare()", "GetStatus()"}));
}

TEST(CameraDetection, WithoutHardwareNoDeviceIsAsked)
{
    SimulatedCamera camera;
    ScopedCameraLibrary library(&camera);
    CAcquisition acquisition(nullptr, nullptr);
    acquisition.Init(false);
    EXPECT_EQ(acquisition.m_CameraKind, CAcquisition::kNoCamera);
    EXPECT_TRUE(camera.Calls().empty());
}

// ---- Window and binning compatibility ----

struct Window {
    const char* name;
    // The requested window in sensor pixels, and the two binnings it must suit.
    LONG x, y, w, h, cellBinning, laserBinning;
    LONG sensorColumns, sensorRows;
    // What FitWindowToSensor must return.
    bool compatible;
    LONG ex, ey, ew, eh;  // expected
};

class WindowCompatibilityTest : public ::testing::TestWithParam<Window> {};

TEST_P(WindowCompatibilityTest, Fit)
{
    const Window& c = GetParam();
    CAcquisitionParams p;
    p.m_XOrigin = c.x;
    p.m_YOrigin = c.y;
    p.m_Width = c.w;
    p.m_Height = c.h;
    p.m_CellBinning = c.cellBinning;
    p.m_LaserBinning = c.laserBinning;
    // The window is checked after the call whether or not the fit succeeds, so a refusal must also
    // leave a defined window.
    EXPECT_EQ(p.FitWindowToSensor(c.sensorColumns, c.sensorRows), c.compatible);
    EXPECT_EQ(p.m_XOrigin, c.ex);
    EXPECT_EQ(p.m_YOrigin, c.ey);
    EXPECT_EQ(p.m_Width, c.ew);
    EXPECT_EQ(p.m_Height, c.eh);
}

// Observed outcomes: with binnings 1 and 2, a width of 1591 is lowered to 1588 and an x origin of
// 1001 is raised to 1002. With binnings 3 and 2, the origin becomes 1002 and the height drops from
// 1060 to 1056, while the width of 1590 stays. A window larger than a 2000x1000 sensor becomes
// exactly the sensor at (0, 0). With cell binning 9 the fit fails, and the window is kept, or kept
// as fitted to the sensor.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCompatibilityTest,
    ::testing::Values(Window{"DefaultUnchanged", 1000, 300, 1590, 1060, 1, 2, 2592, 1368, true, 1000, 300, 1590,
                             1060},
                      Window{"WidthLoweredBelowTheMultiple", 1000, 300, 1591, 1060, 1, 2, 2592, 1368, true, 1000, 300,
                             1588, 1060},
                      Window{"OriginRaised", 1001, 300, 1590, 1060, 1, 2, 2592, 1368, true, 1002, 300, 1590, 1060},
                      Window{"CellThreeLaserTwo", 1000, 300, 1590, 1060, 3, 2, 2592, 1368, true, 1002, 300, 1590,
                             1056},
                      Window{"LargerThanSensor", 1000, 300, 1590, 1060, 1, 2, 2000, 1000, true, 0, 0, 2000, 1000},
                      Window{"NotCompatibleAfterTenRoundsKeepsTheWindow", 1000, 300, 1590, 1060, 9, 2, 2592, 1368,
                             false, 1000, 300, 1590, 1060},
                      Window{"NotCompatibleKeepsTheSensorFit", 1000, 300, 1590, 1060, 9, 2, 2000, 1000, false, 0, 0,
                             2000, 1000}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

using WindowValues = std::array<LONG, 4>;  // x, y, width, height
// Equal to a freshly constructed CAcquisitionParams window, so a refused fit can be checked
// against it.
constexpr WindowValues kDefaultWindow{1000, 300, 1590, 1060};

// Packs the window into one value so that a whole window compares in a single EXPECT.
WindowValues WindowOf(const CAcquisitionParams& p)
{
    return {p.m_XOrigin, p.m_YOrigin, p.m_Width, p.m_Height};
}

// Binning pairs whose rounds never reach a common multiple used to lower the window again in every
// cycle until its width went negative and no picture could be read.
TEST(WindowCompatibility, ErodingBinningPairsKeepTheWindowInEveryCycle)
{
    const struct {
        LONG cell, laser;
    } eroding[] = {{2, 9}, {4, 10}, {6, 8}, {13, 2}, {9, 2}, {15, 16}};
    // Thirty fits in a row on one parameter set, as repeated acquisition cycles would make.
    for (const auto& pair : eroding) {
        CAcquisitionParams p;
        p.m_CellBinning = pair.cell;
        p.m_LaserBinning = pair.laser;
        for (int cycle = 0; cycle < 30; ++cycle) {
            EXPECT_FALSE(p.FitWindowToSensor(2592, 1368)) << pair.cell << "/" << pair.laser << " cycle " << cycle;
            // A refusal must leave the default window unchanged every time.
            EXPECT_EQ(WindowOf(p), kDefaultWindow)
                << pair.cell << "/" << pair.laser << " cycle " << cycle;
        }
    }
}

TEST(WindowCompatibility, NoBinningPairEmptiesTheWindow)
{
    // All 256 pairs of binnings from 1 to 16.
    for (LONG cell = 1; cell <= 16; ++cell)
        for (LONG laser = 1; laser <= 16; ++laser) {
            CAcquisitionParams p;
            p.m_CellBinning = cell;
            p.m_LaserBinning = laser;
            for (int cycle = 0; cycle < 30; ++cycle) p.FitWindowToSensor(2592, 1368);
            EXPECT_GT(p.m_Width, 0) << cell << "/" << laser;
            EXPECT_GT(p.m_Height, 0) << cell << "/" << laser;
            // Settled: a further cycle changes nothing.
            const WindowValues settled = WindowOf(p);
            // One more fit must change nothing.
            p.FitWindowToSensor(2592, 1368);
            EXPECT_EQ(WindowOf(p), settled) << cell << "/" << laser;
        }
}

// A window narrower than the binnings' common multiple would be lowered below 0, where every
// multiple counts as compatible.
TEST(WindowCompatibility, ATinyWindowIsNeverLoweredToZeroOrBelow)
{
    CAcquisitionParams p;
    p.m_Width = 7;
    p.m_Height = 5;
    p.m_CellBinning = 4;
    p.m_LaserBinning = 3;
    EXPECT_FALSE(p.FitWindowToSensor(2592, 1368));
    EXPECT_EQ(p.m_Width, 7);
    EXPECT_EQ(p.m_Height, 5);
}

// ---- Test sources ----

TEST(TestSources, PatternAndStripesWalkTheBufferColumnsOutside)
{
    // A 3-column, 2-row image of 16-bit pixels.
    CImage image(3, 2, true, 16);
    // The first seed draws the offsets the fills are expected to use; reseeding with the same
    // value makes the fills draw the same sequence.
    std::srand(7);
    const unsigned ox = static_cast<unsigned>(std::rand()) / 16, oy = static_cast<unsigned>(std::rand()) / 16;
    const unsigned sx = static_cast<unsigned>(std::rand()) / 16;
    std::srand(7);
    // Pixel (i, j) must hold ((ox + i) * 256 + (oy + j) * 256) mod 65536; for example, ox + i = 3
    // and oy + j = 5 give 768 + 1280 = 2048.
    CAcquisition::FillSyntheticPattern(image);
    // Memory position p = i * height + j.
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 2; ++j)
            EXPECT_EQ(image.Buffer16()[i * 2 + j], ((ox + i) * 256 + (oy + j) * 256) % 65536);
    // The stripes take the third draw after the reseed, so the pattern must have used exactly the
    // first two; p / 2 is the column because each column's two pixels lie next to each other, e.g.
    // p = 4 is column 2, holding ((sx + 2) * 256) mod 65536.
    CAcquisition::FillSyntheticStripes(image);
    for (unsigned p = 0; p < 6; ++p) EXPECT_EQ(image.Buffer16()[p], ((sx + p / 2) * 256) % 65536);
}

// ---- Dialog 131 ----

TEST(AcquisitionParamsDialog, ShowsTheParametersRefusesOutOfRangeAndCopiesBackOnOk)
{
    // Each queued step acts, in order, on the next dialog that opens.
    CScriptedHost host;
    CAcquisition acquisition(nullptr, nullptr);
    // No dialog control shows this value, so it checks that OK passes it through untouched.
    acquisition.m_Params.m_LaserExposure = 33;
    host.QueueDialog()
        .Then([](CDialog& dlg) {
            // The dialog's first state, before any scripted edit, is filled from the acquisition's
            // parameters.
            EXPECT_EQ(dlg.GetWindowText(), "Acquisition Parameters");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_WINDOW_WIDTH), "1590");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_X_NM_PER_PIXEL), "277");
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_LASER_8BIT), 1u);
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_LIGHT_ON_BY_DEFAULT), 0u);
        })
        .Text(IDC_CELL_EXPOSURE, "9")
        .Press(IDOK)
        .Text(IDC_CELL_EXPOSURE, "10")
        .Text(IDC_CELL_BINNING, "17")
        .Press(IDOK)
        .Text(IDC_CELL_BINNING, "4")
        .Text(IDC_WINDOW_WIDTH, "1591")
        .Text(IDC_STORE_CYCLE, "3")
        .Text(IDC_SHUTTER_DELAY, "0")
        .Value(IDC_LIGHT_ON_BY_DEFAULT, 1)
        .Press(IDOK);
    // A refused OK keeps the same dialog open, so three presses still record only one dialog.
    acquisition.EditParameters();
    const CAcquisitionParams& p = acquisition.m_Params;
    EXPECT_EQ(p.m_CellExposure, 10);
    EXPECT_EQ(p.m_CellBinning, 4);
    EXPECT_EQ(p.m_Width, 1591);
    EXPECT_EQ(p.m_StoreCycle, 3u);
    EXPECT_EQ(p.m_ShutterDelay, 0);
    EXPECT_EQ(p.m_LightOnByDefault, 1);
    EXPECT_EQ(p.m_LaserExposure, 33);  // no control: passed through
    EXPECT_EQ(host.Dialogs().size(), 1u);

    // Cancel discards the typed cycle time, and the default of 5 stays.
    host.QueueDialog().Text(IDC_CYCLE_TIME, "60").Press(IDCANCEL);
    acquisition.EditParameters();
    EXPECT_EQ(acquisition.m_Params.m_CycleTime, 5);
}

// Every field in its range, and yet pictures no camera delivers: the next cycle ended the program.
TEST(AcquisitionParamsDialog, RefusesAWindowWhosePicturesNoCameraDelivers)
{
    CScriptedHost host;
    CAcquisition acquisition(nullptr, nullptr);
    // The first OK is refused for the cell picture at binning 1. After cell binning 4, the laser
    // picture at the default binning 2 (65535 / 2 = 32767) is still too large. With laser binning
    // 4 as well, OK is accepted.
    host.QueueDialog()
        .Text(IDC_WINDOW_WIDTH, "65535")
        .Text(IDC_WINDOW_HEIGHT, "65535")
        .Press(IDOK)
        .Text(IDC_CELL_BINNING, "4")
        .Press(IDOK)
        .Text(IDC_LASER_BINNING, "4")
        .Press(IDOK);
    acquisition.EditParameters();
    // Sizes are whole MB of 1048576 bytes, truncated: 32767 * 32767 * 2 = 2147352578 bytes, or
    // 2047.87, shown as 2047.
    EXPECT_EQ(host.MessageTexts(),
              (std::vector<CString>{"Please enter a smaller camera window: a 65535x65535 cell picture takes 8191 MB, "
                                    "more than any camera delivers (512 MB).",
                                    "Please enter a smaller camera window: a 32767x32767 laser picture takes 2047 MB, "
                                    "more than any camera delivers (512 MB)."}));
    // 16383 x 16383 pixels of 2 bytes stay below 512 MB.
    EXPECT_EQ(acquisition.m_Params.m_Width, 65535);
    // The window stays as typed; only the binnings changed to make the pictures small enough.
    EXPECT_EQ(acquisition.m_Params.m_CellBinning, 4);
}

}  // namespace
