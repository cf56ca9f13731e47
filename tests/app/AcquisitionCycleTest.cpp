#include "AcquisitionFixture.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <map>

namespace {

using Devices = CMorvaxApp::Devices;

class AcquisitionCycleTest : public AcquisitionFixture {};

// Seconds from origin (the clock's start unless given) to each data point.
std::vector<uint32_t> DataPointTimes(AcquisitionCycleTest& test, CRunDoc& run,
                                     uint32_t origin = AcquisitionFixture::kStart)
{
    std::vector<uint32_t> times;
    for (int n = 1; n <= run.GetDataPointCount(); ++n) {
        CDataPointDoc* dp = nullptr;
        if (run.GetDataPoint(n, dp)) times.push_back(dp->m_Time.GetTime() - origin);
    }
    static_cast<void>(test);
    return times;
}

bool AllPixels(const CImage& image, WORD value)
{
    return std::all_of(image.Buffer16(), image.Buffer16() + image.PixelCount(), [value](WORD v) { return v == value; });
}

TEST_F(AcquisitionCycleTest, FirstCycleOneSecondAfterPlayThenEveryCycleTime)
{
    Start(Devices::None);
    m_pApp->TogglePlay();
    EXPECT_EQ(Acquisition().GetNextCycleTime().GetTime(), kStart + 1);
    RecordUntil(4);
    EXPECT_EQ(DataPointTimes(*this, *m_Run), (std::vector<uint32_t>{1, 6, 11, 16}));
}

// Values no dialog accepts, read from a damaged file: a cycle time below 1 s would make the catch-up
// endless, a negative shutter delay a wait of 49 days.
TEST_F(AcquisitionCycleTest, CycleTimeBelowOneSecondAndNegativeShutterDelayKeepTheSchedule)
{
    struct Case {
        LONG cycleTime, shutterDelay;
        std::vector<uint32_t> times;
    };
    const Case cases[] = {
        {0, 0, {1, 2, 3}},
        {-5, 0, {1, 2, 3}},
        {5, -5, {1, 6, 11}},
    };
    for (const Case& c : cases) {
        m_pApp.reset();  // one program at a time holds the devices
        Start();
        SwitchBeamOn();  // the shutter delay is waited before the laser picture
        Acquisition().m_Params.m_CycleTime = c.cycleTime;
        Acquisition().m_Params.m_ShutterDelay = c.shutterDelay;
        const uint32_t play = CTime::GetCurrentTime().GetTime();
        m_pApp->TogglePlay();
        RecordUntil(3, 60);
        EXPECT_EQ(DataPointTimes(*this, *m_Run, play), c.times) << c.cycleTime << ", " << c.shutterDelay;
    }
}

TEST_F(AcquisitionCycleTest, SlowCycleSkipsItsSlotsAndKeepsThePhase)
{
    Start();
    Acquisition().m_Params.m_CycleTime = 2;
    Acquisition().m_Params.m_CellExposure = 5000;  // with the light's and the camera's waits: 5.7 s
    m_pApp->TogglePlay();
    RecordUntil(3);
    // Cycle starts 6 s apart: the slots at 3 and 5 s (and 9 and 11 s) are skipped.
    EXPECT_EQ(DataPointTimes(*this, *m_Run), (std::vector<uint32_t>{1, 7, 13}));
    EXPECT_EQ(Acquisition().GetNextCycleTime().GetTime(), kStart + 19);
}

TEST_F(AcquisitionCycleTest, LaserOffKeepsTheBeamOffForTheCellPictureOnly)
{
    Start();
    SwitchBeamOn();
    m_pApp->TogglePlay();
    RecordUntil(1);
    ASSERT_EQ(m_Scene.seen.size(), 2u);
    const SeenExposure& cell = m_Scene.seen[0];
    const SeenExposure& laser = m_Scene.seen[1];
    EXPECT_TRUE(cell.light);
    EXPECT_FALSE(cell.beamPlaying);
    EXPECT_EQ(cell.exposure.binning, 1);
    EXPECT_FALSE(laser.light);
    EXPECT_TRUE(laser.beamPlaying);
    EXPECT_FALSE(laser.intense);  // early light off: the intensity line is low for the laser picture
    EXPECT_EQ(laser.exposure.binning, 2);
    // Between cycles: light as "Light on by default" says, beam as before, intensity high.
    EXPECT_FALSE(m_Board.Line(0));
    EXPECT_TRUE(m_Board.Line(1));
    EXPECT_TRUE(m_Board.IsPlaying());
    CDataPointDoc& dp = DataPoint(1);
    EXPECT_NE(dp.m_pLaser, nullptr);
    ASSERT_NE(dp.m_pLaserPath, nullptr);  // the guiding step gave the data point its path
}

TEST_F(AcquisitionCycleTest, WithoutLaserOffTheBeamStaysOnForTheCellPicture)
{
    Start();
    Acquisition().m_Params.m_LaserOff = 0;
    SwitchBeamOn();
    m_pApp->TogglePlay();
    RecordUntil(1);
    ASSERT_EQ(m_Scene.seen.size(), 2u);
    EXPECT_TRUE(m_Scene.seen[0].beamPlaying);
}

TEST_F(AcquisitionCycleTest, ServerCameraTurnsTheLightOffEarlyBeforeReadingTheCellPicture)
{
    m_Camera.SetAttached(false);
    StartWithServer();
    ASSERT_EQ(Acquisition().m_CameraKind, CAcquisition::kAutomationCamera);
    SwitchBeamOn();
    m_pApp->TogglePlay();
    RecordUntil(1);
    ASSERT_EQ(m_Scene.seen.size(), 2u);
    EXPECT_TRUE(m_Scene.seen[0].light);
    EXPECT_FALSE(m_Scene.seen[0].beamPlaying);
    // Right after the cell exposure: the light goes off, then the beam comes back.
    const std::vector<std::string> calls = m_Board.CallTexts();
    ASSERT_GT(calls.size(), m_Scene.seen[0].boardCalls);
    EXPECT_EQ(calls[m_Scene.seen[0].boardCalls], "DIG_Out_Line(1, 0, 0, 0)");
    EXPECT_FALSE(m_Scene.seen[1].light);
    EXPECT_TRUE(m_Scene.seen[1].beamPlaying);
    CDataPointDoc& dp = DataPoint(1);
    ASSERT_NE(dp.m_pLaser, nullptr);
    // Shifted back to the scene's level and turned the right way up.
    EXPECT_TRUE(AllPixels(*dp.GetCellImage(), WatchingScene::kLevel));
}

TEST_F(AcquisitionCycleTest, WithTheBeamOffTheLightStaysOnUntilTheCellPictureIsRead)
{
    m_Camera.SetAttached(false);
    StartWithServer();
    SwitchBeamOn();  // a path long enough for a laser picture, but the beam is off
    Beam().SetBeamOn(false);
    m_Board.ClearCalls();
    m_pApp->TogglePlay();
    RecordUntil(1);
    ASSERT_EQ(m_Scene.seen.size(), 1u);
    EXPECT_TRUE(m_Scene.seen[0].light);
    // No laser picture follows: the light goes off only where the cycle ends, after the intensity line.
    const std::vector<std::string> calls = m_Board.CallTexts();
    const std::vector<std::string> after(calls.begin() + static_cast<long>(m_Scene.seen[0].boardCalls), calls.end());
    EXPECT_EQ(after, (std::vector<std::string>{"DIG_Out_Line(1, 0, 1, 1)", "DIG_Out_Line(1, 0, 0, 0)"}));
}

TEST_F(AcquisitionCycleTest, NoLaserPictureWithTheBeamOff)
{
    Start();
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_EQ(m_Scene.seen.size(), 1u);
    EXPECT_EQ(DataPoint(1).m_pLaser, nullptr);
    EXPECT_FALSE(DataPoint(1).m_LaserStored);
}

TEST_F(AcquisitionCycleTest, TestRunReadsCellAndLaserFilesWithOneCounter)
{
    Start(Devices::None);
    ASSERT_TRUE(MakeDirectory(m_Dir / "fakerun"));
    // Cell pictures 32 x 16, laser pictures 16 x 8; each file has its own value.
    for (int n : {1, 3}) {
        CImage cell(32, 16, true, 16);
        cell.Set16(0, 0, static_cast<WORD>(1000 * n));
        ASSERT_TRUE(cell.WriteTGA(Format("%sfakerun/Cell%04i.TGA", m_Dir.Directory().c_str(), n)));
    }
    for (int n : {2, 4}) {
        CImage laser(16, 8, true, 8);
        laser.Set8(0, 0, static_cast<BYTE>(10 * n));
        ASSERT_TRUE(laser.WriteBMP(Format("%sfakerun/Laser%04i.BMP", m_Dir.Directory().c_str(), n)));
    }
    Acquisition().m_TestRunFolder = m_Dir.Directory() + "fakerun";
    m_pApp->m_TestRun = true;
    m_pApp->m_StoreDataPoints = false;
    m_pApp->m_ImageCacheSize = 10;  // unstored pictures stay in memory
    m_pApp->TogglePlay();
    RecordUntil(2);
    EXPECT_EQ(DataPoint(1).m_pCell->Get16(0, 0), 1000);
    EXPECT_EQ(DataPoint(2).m_pCell->Get16(0, 0), 3000);
    ASSERT_NE(DataPoint(1).m_pLaser, nullptr);
    ASSERT_NE(DataPoint(2).m_pLaser, nullptr);
    EXPECT_EQ(DataPoint(1).m_pLaser->Get8(0, 0), 20);
    EXPECT_EQ(DataPoint(2).m_pLaser->Get8(0, 0), 40);
    EXPECT_EQ(Acquisition().m_TestFileCounter, 5);

    // Missing files: the cell picture is cleared and the laser picture dropped; the run goes on.
    RecordUntil(3);
    EXPECT_TRUE(AllPixels(*DataPoint(3).m_pCell, 0));
    EXPECT_EQ(DataPoint(3).m_pLaser, nullptr);
}

TEST_F(AcquisitionCycleTest, NoHardwareAndEmptyTestPictureNameKeepsTheEmptyCellPicture)
{
    Start(Devices::None);
    EXPECT_EQ(Acquisition().m_CameraKind, CAcquisition::kNoCamera);
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_TRUE(m_Board.Calls().empty());
    EXPECT_TRUE(m_Scene.seen.empty());
    EXPECT_TRUE(AllPixels(*DataPoint(1).GetCellImage(), 0));
    EXPECT_TRUE(DataPoint(1).m_CellStored);
}

TEST_F(AcquisitionCycleTest, MissingTestPictureGivesTheSyntheticPattern)
{
    Start(Devices::None);
    Acquisition().SetTestPictureName(m_Dir / "missing.bmp");
    m_pApp->TogglePlay();
    RecordUntil(1);
    const CImage& cell = *DataPoint(1).GetCellImage();
    // Neighbours in memory order differ by 256 (one step of the inner counter).
    EXPECT_EQ(static_cast<WORD>(cell.Buffer16()[1] - cell.Buffer16()[0]), 256);
}

TEST_F(AcquisitionCycleTest, ForceTestPictureTakesOnlyTheLaserPictureFromTheCamera)
{
    Start();
    CImage test(32, 16, true, 8);
    test.Set8(0, 0, 77);
    ASSERT_TRUE(test.WriteBMP(m_Dir / "test1.bmp"));
    Acquisition().SetTestPictureName(m_Dir / "test1.bmp");
    Acquisition().m_ForceTestPicture = true;
    SwitchBeamOn();
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_EQ(Acquisition().m_CameraKind, CAcquisition::kFliCamera);
    ASSERT_EQ(m_Scene.seen.size(), 1u);
    EXPECT_FALSE(m_Scene.seen[0].light);
    EXPECT_EQ(DataPoint(1).GetCellImage()->Get16(0, 0) >> 8, 77);
    EXPECT_NE(DataPoint(1).m_pLaser, nullptr);
}

TEST_F(AcquisitionCycleTest, IncompatibleWindowIsReportedOncePerCycleAndKept)
{
    m_Camera.SetAttached(false);
    StartWithServer();
    Acquisition().m_Params = CAcquisitionParams();
    Acquisition().m_Params.m_CellBinning = 9;
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_EQ(m_Host.MessageTexts(),
              std::vector<CString>{"CAquisition: Image Origin, Size and Binning not compatible"});
    // Lowered further in every cycle the window used to vanish and every picture with it.
    RecordUntil(12);
    EXPECT_EQ(m_Host.MessageTexts().size(), 12u);
    EXPECT_EQ(Acquisition().m_Params.m_XOrigin, 1000);
    EXPECT_EQ(Acquisition().m_Params.m_Width, 1590);
    EXPECT_EQ(DataPoint(12).GetCellImage()->Width(), 1590u / 9);
}

TEST_F(AcquisitionCycleTest, UnreadableSensorSizeLeavesTheWindowAlone)
{
    m_Camera.SetAttached(false);
    StartWithServer();
    m_pServer->FailCallAt("GetColumns", 1);
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_EQ(Acquisition().m_Params.m_Width, 32);
    EXPECT_EQ(Acquisition().m_Params.m_XOrigin, 16);
}

// A window the dialog accepted used to end the program at the next cycle (its pictures could not
// be allocated); the run file then lacked every data point since its last save.
TEST_F(AcquisitionCycleTest, WindowNoCameraDeliversEndsTheCycleNotTheProgram)
{
    Start();
    Acquisition().m_Params.m_Width = 65535;
    Acquisition().m_Params.m_Height = 65535;
    m_pApp->TogglePlay();
    IdleFor(12);
    EXPECT_EQ(m_Run->GetDataPointCount(), 0);
    EXPECT_NE(m_Host.DiagnosticText().find("CAcquisition : OnIdle : a 65535x65535 cell picture takes 8191 MB, more "
                                           "than any camera delivers (512 MB); data point dropped"),
              CString::npos)
        << m_Host.DiagnosticText();

    Acquisition().m_Params.m_Width = 32;
    Acquisition().m_Params.m_Height = 16;
    RecordUntil(1);
}

// ---- Device failures ----

struct LibraryFailure {
    const char* name;
    void (*arrange)(SimulatedCamera&);
};

class LibraryFailureTest : public AcquisitionFixture, public ::testing::WithParamInterface<LibraryFailure> {};

TEST_P(LibraryFailureTest, CameraErrorSwitchesToTestSourcesAndTheRunGoesOn)
{
    Start();
    Acquisition().SetTestPictureName(m_Dir / "missing.bmp");
    SwitchBeamOn();
    GetParam().arrange(m_Camera);
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_EQ(Acquisition().m_CameraKind, CAcquisition::kCameraFailed);
    CDataPointDoc& first = DataPoint(1);
    EXPECT_EQ(first.m_Messages, "CAcquisition : OnIdle CellImage : FLILib Error");
    EXPECT_EQ(m_Host.MessageTexts(), std::vector<CString>{"CAcquisition : OnIdle CellImage : FLILib Error"});
    EXPECT_TRUE(AllPixels(*first.GetCellImage(), 0));
    EXPECT_NE(first.m_pLaser, nullptr);  // the stripes

    const size_t exposures = m_Scene.seen.size();
    RecordUntil(2);
    EXPECT_EQ(m_Scene.seen.size(), exposures);  // the camera is not used again
    EXPECT_EQ(m_Host.MessageTexts().size(), 1u);  // the box comes once a run
    EXPECT_FALSE(AllPixels(*DataPoint(2).GetCellImage(), 0));
    EXPECT_NE(DataPoint(2).m_pLaser, nullptr);
    EXPECT_TRUE(FileExists(m_Run->GetRunDirectory(false) + "Cell0001.TGA"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LibraryFailureTest,
    ::testing::Values(LibraryFailure{"FailedFrame", [](SimulatedCamera& c) { c.FailCallAt("GrabFrame", 1); }},
                      LibraryFailure{"FailedBinning", [](SimulatedCamera& c) { c.FailCallAt("SetVBin", 1); }},
                      LibraryFailure{"ShortFrame", [](SimulatedCamera& c) { c.SetShortFrames(true); }}),
    [](const ::testing::TestParamInfo<LibraryFailure>& info) { return std::string(info.param.name); });

// The library failure used to reach only the data point's messages and the status bar.
TEST_F(AcquisitionFixture, LaserPictureLibraryErrorIsShownInAMessageBox)
{
    Start();
    SwitchBeamOn();
    m_Camera.FailCallAt("GrabFrame", 2);
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_EQ(DataPoint(1).m_Messages, "CAcquisition : OnIdle LaserImage : FLILib Error");
    EXPECT_EQ(m_Host.MessageTexts(), std::vector<CString>{"CAcquisition : OnIdle LaserImage : FLILib Error"});
    EXPECT_EQ(DataPoint(1).m_pLaser, nullptr);
}

class ServerFailureTest : public AcquisitionFixture {
protected:
    void SetUp() override
    {
        m_Camera.SetAttached(false);
        StartWithServer();
        ASSERT_EQ(Acquisition().m_CameraKind, CAcquisition::kAutomationCamera);
        SwitchBeamOn();
    }
};

TEST_F(ServerFailureTest, FailedCheckedCallDropsTheDataPointAndRestoresLightAndBeam)
{
    m_pServer->FailCallAt("Arm", 1);
    Acquisition().m_Params.m_LightOnByDefault = 1;
    m_pApp->TogglePlay();
    IdleFor(2);
    EXPECT_EQ(m_Run->GetDataPointCount(), 0);
    EXPECT_NE(m_Host.DiagnosticText().find("CAcquisition : OnIdle : camera server Arm failed with status -1; "
                                           "data point dropped"),
              CString::npos);
    EXPECT_TRUE(m_Board.Line(0));
    EXPECT_TRUE(m_Board.Line(1));
    EXPECT_TRUE(m_Board.IsPlaying());
    EXPECT_TRUE(Acquisition().IsPlaying());
    EXPECT_EQ(Acquisition().m_CameraKind, CAcquisition::kAutomationCamera);

    RecordUntil(1, 10);
    EXPECT_NE(DataPoint(1).m_pLaser, nullptr);
}

TEST_F(ServerFailureTest, FailedExposureLosesThatPictureOnly)
{
    m_pServer->FailCallAt("Expose", 1);
    m_pApp->TogglePlay();
    RecordUntil(1);
    CDataPointDoc& dp = DataPoint(1);
    EXPECT_EQ(dp.m_Messages, "CAcquisition : OnIdle CellImage : camera server Expose failed with status -1");
    EXPECT_TRUE(AllPixels(*dp.GetCellImage(), 0));
    EXPECT_NE(dp.m_pLaser, nullptr);
}

// The device-fault tests made the camera fail at its first call, before anything was stored, so
// that nothing stored earlier is lost when a camera fails part-way through a run was never shown.
struct PartWayFailure {
    const char* name;
    bool server;
    void (*fail)(SimulatedCamera&, SimulatedCameraServer&);
};

class PartWayFailureTest : public AcquisitionFixture, public ::testing::WithParamInterface<PartWayFailure> {
protected:
    // Every file of the run directory with its bytes.
    std::map<std::string, std::vector<uint8_t>> RunFiles()
    {
        std::map<std::string, std::vector<uint8_t>> files;
        std::vector<DirectoryEntry> entries;
        EXPECT_TRUE(ListDirectory(m_Run->GetRunDirectory(false), "*", entries));
        for (const DirectoryEntry& entry : entries)
            EXPECT_TRUE(ReadWholeFile(m_Run->GetRunDirectory(false) + entry.name, files[entry.name])) << entry.name;
        return files;
    }
};

TEST_P(PartWayFailureTest, ACameraFailingPartWayLosesNothingAlreadyStored)
{
    if (GetParam().server) {
        m_Camera.SetAttached(false);
        StartWithServer();
    } else {
        Start();
    }
    SwitchBeamOn();
    m_pApp->TogglePlay();
    RecordUntil(3);
    const auto before = RunFiles();
    ASSERT_TRUE(before.count("Data0003.ndp") && before.count("Cell0003.TGA") && before.count("Laser0003.BMP"));

    GetParam().fail(m_Camera, *m_pServer);
    RecordUntil(6);
    if (!GetParam().server) {
        EXPECT_EQ(Acquisition().m_CameraKind, CAcquisition::kCameraFailed);
    }
    const auto after = RunFiles();
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
    }
    ASSERT_TRUE(m_Run->Save());
    CRunDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(CRunDoc::GetRunFileName(m_Run->GetRunDirectory(false))));
    EXPECT_EQ(saved.GetDataPointCount(), 6);
    for (int n = 1; n <= 6; ++n) EXPECT_NE(saved.m_DataPoints.Lookup(n), nullptr) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, PartWayFailureTest,
    ::testing::Values(PartWayFailure{"LibraryFrame", false,
                                     [](SimulatedCamera& c, SimulatedCameraServer&) { c.FailCallAt("GrabFrame", 1); }},
                      PartWayFailure{"LibraryBinning", false,
                                     [](SimulatedCamera& c, SimulatedCameraServer&) { c.FailCallAt("SetVBin", 1); }},
                      PartWayFailure{"LibraryShortFrame", false,
                                     [](SimulatedCamera& c, SimulatedCameraServer&) { c.SetShortFrames(true); }},
                      PartWayFailure{"ServerExpose", true,
                                     [](SimulatedCamera&, SimulatedCameraServer& s) { s.FailCallAt("Expose", 1); }},
                      PartWayFailure{"ServerArm", true,
                                     [](SimulatedCamera&, SimulatedCameraServer& s) { s.FailCallAt("Arm", 1); }}),
    [](const ::testing::TestParamInfo<PartWayFailure>& info) { return std::string(info.param.name); });

TEST_F(ServerFailureTest, StatusWaitsThatTimeOutEndSilently)
{
    m_pServer->SetStatusStuck(true);
    m_pApp->TogglePlay();
    RecordUntil(1);
    EXPECT_TRUE(DataPoint(1).m_Messages.empty());
    EXPECT_TRUE(m_Host.Messages().empty());
    // Four waits of 10000 checks, 1 ms apart.
    EXPECT_GE(m_Clock.Seconds() - kStart, 40u);
    EXPECT_NE(DataPoint(1).m_pLaser, nullptr);
}

}  // namespace
