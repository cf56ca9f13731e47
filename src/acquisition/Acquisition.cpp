/*
 * Runs the timed acquisition cycle. Init picks a camera: the camera library's first listed device,
 * else the camera server, else none. The host calls OnIdle repeatedly, and OnIdle runs RunCycle
 * once the due time has passed. Each cycle builds a pending data point from m_Params and fills its
 * cell picture. When a separate laser picture is asked for and the beam is on, it also fills the
 * laser picture. The finished point goes to the host. Without a working camera, pictures come from
 * test-run files, the test picture or synthetic fills. AbandonCycle restores light and beam when a
 * camera server error or a failed allocation ends a cycle early.
 */
#include "acquisition/Acquisition.h"

#include "acquisition/AcquisitionHost.h"
#include "acquisition/AcquisitionParamsDlg.h"
#include "beam/BeamGuiding.h"
#include "beam/Microscope.h"
#include "datapoint/DataPointDoc.h"
#include "framework/Archive.h"
#include "framework/Host.h"
#include "imaging/Image.h"
#include "platform/CameraServer.h"
#include "platform/Clock.h"
#include "resource/MessagePane.h"
#include "run/Directories.h"

#include <algorithm>
#include <cstdlib>
#include <new>

IMPLEMENT_DYNAMIC(CAcquisition, CObject)

namespace {

constexpr int32_t kCameraDomain = CameraLibrary::kUsbCameraDomain;
// Wait after switching the light on, before a cell exposure.
constexpr uint32_t kLightSettleMs = 200;
// Server laser exposures shorter than this many ms are not taken, and they rule out early light
// off.
constexpr double kShortestLaserExposureMs = 0.01;
// Floor for exposure times; the cycle writes the floored value back into m_Params.
constexpr LONG kMinimumExposureMs = 10;

// Both test sources walk the picture buffer in memory order, the picture's columns outside.
template <typename PixelValue>
void FillInMemoryOrder(CImage& image, PixelValue value)
{
    // i runs over the width and j over the height, with j innermost, so consecutive buffer words
    // get consecutive j. Values wrap, e.g. 70000 is stored as 4464.
    WORD* pixel = image.Buffer16();
    // A picture without a 16-bit buffer is left untouched.
    if (!pixel) return;
    const unsigned w = image.Width(), h = image.Height();
    for (unsigned i = 0; i < w; ++i)
        for (unsigned j = 0; j < h; ++j) *pixel++ = static_cast<WORD>(value(i, j) % 65536u);
}

}  // namespace

// Both cycle times start at construction; OnIdle ignores them until TogglePlay resets them.
CAcquisition::CAcquisition(CAcquisitionHost* app, CMicroscope* light)
    : m_TestRunFolder(DefaultRootDirectory() + DefaultDataDirectory() + "fakerun/"),
      m_pApp(app),
      m_pLight(light),
      m_TestPictureName(DefaultRootDirectory() + DefaultDataDirectory() + "test1.bmp"),
      m_CameraIniPath(DefaultRootDirectory() + "ap9e_pci.ini"),
      m_LastCycle(CTime::GetCurrentTime()),
      m_NextCycle(m_LastCycle)
{
}

CAcquisition::~CAcquisition()
{
    CloseCamera();
}

void CAcquisition::Serialize(CArchive& ar)
{
    // Load and store read and write the fields in the same order, so a new field must go at the
    // same place in both directions.
    if (ar.IsStoring()) ar << m_TestPictureName;
    else ar >> m_TestPictureName;
    ar.SerializeYesNo(m_ForceTestPicture);
    m_Params.Serialize(ar);
}

CString CAcquisition::RefuseUndeliverableWindow()
{
    // An empty problem means the window is kept as read.
    const CString problem = m_Params.PictureSizeProblem();
    if (problem.empty()) return problem;
    // Only origin and size come from a default-constructed set; binning and all other fields stay
    // as read.
    const CAcquisitionParams defaults;
    m_Params.m_XOrigin = defaults.m_XOrigin;
    m_Params.m_YOrigin = defaults.m_YOrigin;
    m_Params.m_Width = defaults.m_Width;
    m_Params.m_Height = defaults.m_Height;
    return problem + "; the camera window is the default one";
}

// ---- Camera ----

void CAcquisition::Init(bool hardware)
{
    m_Hardware = hardware;
    InitCamera(m_CameraIniPath);
}

void CAcquisition::InitCamera(const CString& iniPath)
{
    // Without hardware, m_CameraKind keeps its current value and neither library nor server is
    // touched.
    if (!m_Hardware) return;

    // No library at all finds no camera, as an empty list does.
    CameraLibrary* library = CurrentCameraLibrary();
    std::vector<std::string> devices;
    // Only the first listed device is used. Its name is the part of the entry before the first
    // ';', and an entry without ';' is used whole.
    if (library && library->ListDevices(kCameraDomain, devices) == CameraStatus::kOk && !devices.empty()) {
        m_CameraKind = kFliCamera;
        const std::string& entry = devices.front();
        InitLibraryCamera(*library, entry.substr(0, entry.find(';')));
    } else {
        // kCameraFailed here only leads on to the server attempt below.
        m_CameraKind = kCameraFailed;
    }
    // The list is freed whenever a library exists, even after a failed listing.
    if (library) library->FreeList(devices);

    // A library camera that failed to set up (kNoCamera) also falls back to the server.
    if (m_CameraKind != kFliCamera) InitServerCamera(iniPath);
    // After this line, m_pCameraServer is used only on kAutomationCamera paths.
    if (m_CameraKind != kAutomationCamera) m_pCameraServer.reset();
}

void CAcquisition::InitLibraryCamera(CameraLibrary& library, const std::string& deviceName)
{
    bool failed = false;
    // failed stays true once any status is not kOk, but the later settings are still sent, and one
    // message covers them all.
    auto call = [&failed](int32_t status) { failed = failed || status != CameraStatus::kOk; };
    call(library.Open(m_CameraHandle, deviceName, kCameraDomain));
    // The library pointer is kept only when Open succeeded, so CloseCamera closes only an opened
    // handle.
    m_pCameraLibrary = failed ? nullptr : &library;
    int32_t* area = m_VisibleArea;
    // The visible area read back becomes the image area, so the camera starts on its full visible
    // area.
    call(library.GetVisibleArea(m_CameraHandle, area[0], area[1], area[2], area[3]));
    call(library.SetImageArea(m_CameraHandle, area[0], area[1], area[2], area[3]));
    call(library.SetFlushes(m_CameraHandle, 10));
    call(library.SetTemperature(m_CameraHandle, 15.0));
    call(library.SetExposureTime(m_CameraHandle, 50));
    call(library.SetFrameType(m_CameraHandle, 0));
    call(library.SetBitDepth(m_CameraHandle, 1));
    call(library.SetHBin(m_CameraHandle, 1));
    call(library.SetVBin(m_CameraHandle, 1));
    // A failure here leaves kNoCamera, which makes InitCamera try the server next.
    if (failed) {
        AfxMessageBox("CAcquisition : InitCamera : FLILib Error");
        m_CameraKind = kNoCamera;
    } else {
        m_CameraKind = kFliCamera;
    }
}

void CAcquisition::InitServerCamera(const CString& iniPath)
{
    // A missing or unready server leaves the program without camera, silently.
    m_CameraKind = kNoCamera;
    m_pCameraServer = CreateCameraServer();
    if (!m_pCameraServer) return;
    CameraServer& server = *m_pCameraServer;
    // A CameraServerError during setup is traced and leaves kNoCamera; InitCamera then releases
    // the server object.
    try {
        server.Initialize(iniPath, -1, -1);
        int16_t check = -1;
        server.RawGetCameraCheck(check);
        // A negative camera check ends setup without a camera.
        if (check < 0) return;
        server.RawPutGain(0);
        server.RawPutOffset(0);
        server.RawPutAntiBlooming(0);
        server.RawPutShutterMode(0);
        server.RawPutShutterDelay(10.0);
        server.RawPutCoolerSetPoint(-15.0);
        server.RawPutCoolerOn(1);
        server.RawPutBinX(1);
        server.RawPutBinY(1);
        server.RawPutStartX(0);
        server.RawPutStartY(0);
        // The read-out window starts as the full sensor size the server reports.
        int16_t columns = 0, rows = 0;
        server.RawGetColumns(columns);
        server.RawGetRows(rows);
        server.RawPutNumX(columns);
        server.RawPutNumY(rows);
        server.RawPutTriggerMode(0);
        server.RawPutFastReadout(0);
        server.RawPutDebugLevel(0);
        server.Prepare();
        int32_t status = -1;
        server.RawGetStatus(status);
        // Only a server that reaches the idle state after Prepare becomes the selected camera.
        if (status == CameraServerState::kIdle) m_CameraKind = kAutomationCamera;
    } catch (const CameraServerError& error) {
        TRACE("CAcquisition : InitCamera : %s\n", error.what());
    }
}

void CAcquisition::CloseCamera()
{
    // Nothing was opened without hardware.
    if (!m_Hardware) return;
    if (m_pCameraLibrary) m_pCameraLibrary->Close(m_CameraHandle);
    m_pCameraLibrary = nullptr;
    m_pCameraServer.reset();
}

void CAcquisition::FillSyntheticPattern(CImage& image)
{
    // Each call draws fresh offsets, and each pixel gets (ox+i+oy+j)*256 modulo 65536. For
    // example, ox=oy=0, i=1, j=2 gives 768.
    const unsigned ox = static_cast<unsigned>(std::rand()) / 16;
    const unsigned oy = static_cast<unsigned>(std::rand()) / 16;
    FillInMemoryOrder(image, [ox, oy](unsigned i, unsigned j) { return (ox + i) * 256 + (oy + j) * 256; });
}

void CAcquisition::FillSyntheticStripes(CImage& image)
{
    const unsigned ox = static_cast<unsigned>(std::rand()) / 16;
    std::rand();  // the row offset is drawn as for the pattern, and not used
    // One value per i, (ox+i)*256 modulo 65536, so every stripe runs along j.
    FillInMemoryOrder(image, [ox](unsigned i, unsigned) { return (ox + i) * 256; });
}

// ---- Parameters ----

void CAcquisition::EditParameters()
{
    // The dialog edits a copy, so Cancel leaves m_Params unchanged.
    CAcquisitionParamsDlg dlg;
    dlg.m_Params = m_Params;
    if (dlg.DoModal() == IDOK) m_Params = dlg.m_Params;
}

// ---- Cycle ----

void CAcquisition::TogglePlay()
{
    // Stopping only clears the flag; the schedule is reset on the next start.
    if (m_Playing) {
        m_Playing = false;
        return;
    }
    m_Playing = true;
    // The first cycle's elapsed value counts from this start.
    m_NextCycle = CTime::GetCurrentTime();
    m_LastCycle = m_NextCycle;
    m_NextCycle = m_NextCycle + CTimeSpan(1);
}

void CAcquisition::OnIdle()
{
    if (!m_Playing) return;
    const CTime now = CTime::GetCurrentTime();
    if (now < m_NextCycle) return;

    CWaitCursor wait;
    // A cycle time of 0 from a damaged file would make the catch-up below endless.
    const CTimeSpan span(std::max<LONG>(m_Params.m_CycleTime, 1));
    // elapsed counts from the actual start of the previous cycle, not from its due time.
    const LONG elapsed = static_cast<LONG>((now - m_LastCycle).GetTotalSeconds());
    m_LastCycle = now;
    // The due time advances from the old due time, not from now. For example, due 100 with span 5
    // becomes 105; if the cycle runs until 112, the loop below moves it on to 115.
    m_NextCycle = m_NextCycle + span;

    // Only camera server errors and allocation failures are caught; any other exception leaves
    // OnIdle.
    try {
        RunCycle(elapsed);
    } catch (const CameraServerError& error) {
        AbandonCycle(error.what());
    } catch (const std::bad_alloc&) {
        // Pictures that do not fit into memory end this cycle, never the program.
        AbandonCycle("the pictures do not fit into memory");
    }

    // Cycles that could not run are skipped; the schedule keeps its phase.
    while (!(CTime::GetCurrentTime() < m_NextCycle)) m_NextCycle = m_NextCycle + span;
}

void CAcquisition::RunCycle(LONG elapsed)
{
    CBeamGuiding* beam = Beam();
    // The beam switch is remembered so that both the cycle and AbandonCycle can restore it.
    m_BeamWasOn = beam && beam->IsBeamOn();

    // Before each server cycle, the window is fitted to the sensor size the server reports. A
    // refused fit only warns, and the cycle goes on.
    if (m_CameraKind == kAutomationCamera) {
        // A sensor size the camera did not deliver must not wipe out the window.
        int16_t columns = 0, rows = 0;
        const bool known = m_pCameraServer->RawGetColumns(columns) == CameraServerStatus::kOk &&
                           m_pCameraServer->RawGetRows(rows) == CameraServerStatus::kOk && columns > 0 && rows > 0;
        if (known && !m_Params.FitWindowToSensor(columns, rows))
            AfxMessageBox("CAquisition: Image Origin, Size and Binning not compatible");
    }

    // A window from a file that no camera delivers must not take all memory.
    const CString sizeProblem = m_Params.PictureSizeProblem();
    // A window problem drops the cycle before any data point, light or beam change. No point is
    // pending yet, so the message goes to the pane.
    if (!sizeProblem.empty()) {
        ReportCycleMessage(Format("CAcquisition : OnIdle : %s; data point dropped", sizeProblem.c_str()));
        return;
    }
    // The point stays in m_pPending so that messages raised during the cycle go to its log.
    m_pPending = std::make_unique<CDataPointDoc>(m_Params);
    m_pPending->m_Active = true;

    // With laser off, the beam is off for the cell exposure and switched back right after it.
    if (m_Params.m_LaserOff && beam) beam->SetBeamOn(false);

    if (m_Params.m_LaserExposure < kMinimumExposureMs) m_Params.m_LaserExposure = kMinimumExposureMs;
    // With a beam control, the laser exposure is the beam's total duration; without one, it is the
    // floored parameter.
    const double laserExposure = beam ? beam->GetTotalDuration() : double(m_Params.m_LaserExposure);
    // Early light off needs a separate laser picture, a library or server camera, at least 0.01 ms
    // of laser exposure and the beam on before the cycle.
    const bool earlyLightOff = m_Params.m_SeparateLaserImage && m_CameraKind > kCameraFailed &&
                               laserExposure >= kShortestLaserExposureMs && m_BeamWasOn;

    CImage& cell = *m_pPending->m_pCell;
    // A failed cell picture is cleared, and the data point is still delivered.
    if (!TakeCellPicture(cell, earlyLightOff)) cell.Clear();
    cell.SetStorageDepth(m_Params.m_Cell8Bit ? 8 : 16);

    if (m_Params.m_LaserOff && beam) beam->SetBeamOn(m_BeamWasOn);

    CImage* laser = m_pPending->m_pLaser.get();
    // A data point without a laser picture skips the laser step.
    const bool laserObtained = laser && TakeLaserPicture(*laser, laserExposure, earlyLightOff);

    // Beam intensity and light return to their state between cycles, whatever the pictures did.
    if (beam) beam->SetBeamIntense(true);
    if (m_pLight) m_pLight->SwitchLight(m_Params.m_LightOnByDefault);

    // A laser picture that was not obtained is removed from the data point.
    if (!laserObtained) m_pPending->m_pLaser.reset();

    std::unique_ptr<CDataPointDoc> dataPoint = std::move(m_pPending);
    // Without a host, the data point is destroyed here.
    if (m_pApp) m_pApp->OnNewDataPoint(std::move(dataPoint), elapsed);
}

bool CAcquisition::TakeCellPicture(CImage& cell, bool earlyLightOff)
{
    // In a test run, the cell picture always comes from the next numbered file and never from a
    // camera.
    if (TestRunOn()) return cell.ReadTGA(TestRunFile("%s/Cell%04i.TGA"));

    // Without a working camera, or with Force test picture on, the test file is used. An
    // unreadable file gives the synthetic pattern, and both cases count as success.
    if (m_CameraKind <= kCameraFailed || m_ForceTestPicture) {
        // An empty name keeps the picture as the data point made it.
        if (!m_TestPictureName.empty() && !cell.ReadBMP(m_TestPictureName, 2, false)) FillSyntheticPattern(cell);
        return true;
    }

    if (m_pLight) m_pLight->SwitchLight(true);
    ::WaitMs(kLightSettleMs);
    const LONG binning = m_Params.UsableCellBinning();
    // The library path uses the cell exposure as set; the minimum is applied only on the server
    // path below.
    if (m_CameraKind == kFliCamera) return GrabLibraryFrame(cell, m_Params.m_CellExposure, binning, "CellImage");

    PrepareServerExposure(binning);
    if (m_Params.m_CellExposure < kMinimumExposureMs) m_Params.m_CellExposure = kMinimumExposureMs;
    // Milliseconds become seconds, e.g. 50 ms gives 0.05 s.
    return ExposeServerPicture(cell, m_Params.m_CellExposure * 0.001, m_Params.m_CellPixelShift, "CellImage", [&] {
        if (earlyLightOff && m_pLight) m_pLight->SwitchLight(false);
        if (m_Params.m_LaserOff && Beam()) Beam()->SetBeamOn(m_BeamWasOn);
    });
}

bool CAcquisition::TakeLaserPicture(CImage& laser, double laserExposure, bool earlyLightOff)
{
    // When no separate laser picture is asked for, no laser picture is taken.
    if (!m_Params.m_SeparateLaserImage) return false;
    // The test-run laser file is read even when the beam is off.
    if (TestRunOn()) return laser.ReadBMP(TestRunFile("%s/Laser%04i.BMP"), 2, false);
    CBeamGuiding* beam = Beam();
    // Outside a test run, the beam must be on at this point, after the cell step restored it.
    if (!beam || !beam->IsBeamOn()) return false;

    bool obtained = false;
    // A camera that failed during the run gives synthetic stripes. kNoCamera enters the else
    // branch but takes no picture.
    if (m_CameraKind == kCameraFailed) {
        FillSyntheticStripes(laser);
        obtained = true;
    } else {
        // With early light off, beam intensity is turned off during the shutter wait.
        if (earlyLightOff) beam->SetBeamIntense(false);
        if (m_pLight) m_pLight->SwitchLight(false);
        ::WaitMs(static_cast<uint32_t>(std::max<LONG>(m_Params.m_ShutterDelay, 0)));
        const LONG binning = m_Params.UsableLaserBinning();
        if (m_CameraKind == kFliCamera) {
            // The library camera takes the laser exposure parameter, not the beam's total
            // duration.
            obtained = GrabLibraryFrame(laser, m_Params.m_LaserExposure, binning, "LaserImage");
        } else if (m_CameraKind == kAutomationCamera) {
            PrepareServerExposure(binning);
            int16_t readBack = 0;
            m_pCameraServer->RawGetNumX(readBack);
            m_pCameraServer->RawGetNumY(readBack);
            m_pCameraServer->RawGetBinX(readBack);
            // Laser exposures under 0.01 ms leave the picture not obtained.
            if (laserExposure >= kShortestLaserExposureMs)
                obtained = ExposeServerPicture(laser, laserExposure * 0.001, m_Params.m_LaserPixelShift, "LaserImage",
                                               [&] {
                                                   if (m_pLight) m_pLight->SwitchLight(true);
                                                   // Light and full beam intensity return before the
                                                   // read-out.
                                                   beam->SetBeamIntense(true);
                                               });
        }
    }
    // The storage depth is set even when no picture was obtained.
    laser.SetStorageDepth(m_Params.m_Laser8Bit ? 8 : 16);
    return obtained;
}

bool CAcquisition::GrabLibraryFrame(CImage& image, LONG exposureMs, LONG binning, const char* picture)
{
    CameraLibrary* library = m_pCameraLibrary;
    // A missing library, or a picture without a 16-bit buffer, fails without any camera call.
    bool failed = !library || !image.Buffer16();
    auto call = [&failed](int32_t status) { failed = failed || status != CameraStatus::kOk; };
    size_t bytes = 0;
    if (!failed) {
        const LONG x = m_Params.m_XOrigin, y = m_Params.m_YOrigin;
        // The area is given as corners. For example, origin 100,50 with size 640x480 gives
        // 100,50,740,530.
        call(library->SetImageArea(m_CameraHandle, x, y, x + m_Params.m_Width, y + m_Params.m_Height));
        call(library->SetExposureTime(m_CameraHandle, exposureMs));
        call(library->SetHBin(m_CameraHandle, binning));
        call(library->SetVBin(m_CameraHandle, binning));
        call(library->GrabFrame(m_CameraHandle, image.Buffer16(), image.PixelCount(), bytes));
    }
    // Success also needs exactly two bytes per pixel, e.g. 307200 pixels must return 614400 bytes.
    if (failed || bytes != 2 * image.PixelCount()) {
        // From now on the pictures come from the test sources. It happens once a run: the user is told.
        const CString message = Format("CAcquisition : OnIdle %s : FLILib Error", picture);
        ReportCycleMessage(message);
        AfxMessageBox(message);
        // The library handle stays open until CloseCamera.
        m_CameraKind = kCameraFailed;
        return false;
    }
    return true;
}

void CAcquisition::PrepareServerExposure(LONG binning)
{
    CameraServer& server = *m_pCameraServer;
    // The server is prepared, armed and waited on until idle before the window is changed.
    server.Prepare();
    server.Arm(-1);
    WaitForServerStatus(CameraServerState::kIdle);
    server.RawPutBinX(static_cast<int16_t>(binning));
    server.RawPutBinY(static_cast<int16_t>(binning));
    server.RawPutStartX(static_cast<int16_t>(m_Params.m_XOrigin));
    server.RawPutStartY(static_cast<int16_t>(m_Params.m_YOrigin));
    int16_t columns = 0, rows = 0;
    server.RawGetColumns(columns);
    server.RawGetRows(rows);
    // The counts are the window divided by the binning, truncated, e.g. width 1000 at binning 3
    // gives 333.
    server.RawPutNumX(static_cast<int16_t>(m_Params.m_Width / binning));
    server.RawPutNumY(static_cast<int16_t>(m_Params.m_Height / binning));
}

bool CAcquisition::ExposeServerPicture(CImage& image, double seconds, LONG pixelShift, const char* picture,
                                       const std::function<void()>& afterExposure)
{
    CameraServer& server = *m_pCameraServer;
    // A failed exposure or read loses this picture only; the cycle goes on.
    auto succeeds = [&](const std::function<void()>& call) {
        try {
            call();
            return true;
        } catch (const CameraServerError& error) {
            ReportCycleMessage(Format("CAcquisition : OnIdle %s : %s", picture, error.what()));
            return false;
        }
    };
    if (!succeeds([&] { server.Expose(seconds, 1); })) return false;
    // If the status never arrives, the read still follows once the wait gives up.
    WaitForServerStatus(CameraServerState::kImageReady);
    afterExposure();
    // A picture without a 16-bit buffer asks for zero pixels.
    if (!succeeds([&] { server.ReadImage(image.Buffer16(), image.Buffer16() ? image.PixelCount() : 0); })) return false;
    // The picture is shifted by the pixel shift, then flipped vertically.
    image.Shift(pixelShift);
    image.FlipVertical();
    return true;
}

void CAcquisition::WaitForServerStatus(int32_t wanted)
{
    // A camera that never gets there ends the wait silently.
    for (int check = 0; check < kMaxStatusChecks; ++check) {
        // Status is polled about once per ms, so a wait lasts roughly 10 s at most, plus call
        // time.
        if (m_pCameraServer->Status() == wanted) return;
        ::WaitMs(1);
    }
}

void CAcquisition::AbandonCycle(const CString& reason)
{
    // Light goes to its default, and the beam to its switch before the cycle at full intensity.
    if (m_pLight) m_pLight->SwitchLight(m_Params.m_LightOnByDefault);
    if (CBeamGuiding* beam = Beam()) {
        beam->SetBeamOn(m_BeamWasOn);
        beam->SetBeamIntense(true);
    }
    // The pending data point is discarded and never reaches the host.
    m_pPending.reset();
    ShowMessagePaneText(Format("CAcquisition : OnIdle : %s; data point dropped", reason.c_str()));
}

void CAcquisition::ReportCycleMessage(const CString& text)
{
    TRACE("%s\n", text.c_str());
    // While a point is pending, the text goes only to its log; otherwise it goes to the message
    // pane.
    if (m_pPending) m_pPending->AddMessage(text);
    else ShowMessagePaneText(text);
}

CBeamGuiding* CAcquisition::Beam() const
{
    return m_pApp ? m_pApp->GetBeamGuiding() : nullptr;
}

bool CAcquisition::TestRunOn() const
{
    return m_pApp && m_pApp->m_TestRun;
}

// The format gets the folder and the counter, e.g. counter 7 gives Cell0007.TGA.
CString CAcquisition::TestRunFile(const char* format)
{
    // One counter for cell and laser files: a cycle reads cell file n and laser file n + 1.
    return Format(format, m_TestRunFolder.c_str(), m_TestFileCounter++);
}
