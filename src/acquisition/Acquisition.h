#pragma once
// Owner of the camera and of the acquisition cycle: it detects the camera at start-up, takes the
// cell and laser pictures of each cycle and hands every new data point to its host (the application).

#include "datapoint/AcquisitionParams.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Time.h"
#include "platform/CameraLibrary.h"

#include <functional>
#include <memory>

class CArchive;
class CBeamGuiding;
class CDataPointDoc;
class CImage;
class CAcquisitionHost;
class CMicroscope;
class CameraServer;
class CameraServerError;

class CAcquisition : public CObject {
    DECLARE_DYNAMIC(CAcquisition)
public:
    enum CameraKind { kNoCamera = -1, kCameraFailed = 0, kFliCamera = 1, kAutomationCamera = 2 };

    // Checks of a camera server status wait.
    static constexpr int kMaxStatusChecks = 10000;

    CAcquisition(CAcquisitionHost* app, CMicroscope* light);
    // Closes the camera.
    ~CAcquisition() override;
    CAcquisition(const CAcquisition&) = delete;
    CAcquisition& operator=(const CAcquisition&) = delete;

    // The acquisition record of the parameter file: test picture name, "Force test picture",
    // then the acquisition parameters.
    void Serialize(CArchive& ar) override;
    // A window read from a file whose pictures no camera delivers becomes the default window; the
    // reason, or empty when the window was kept. Asked once the whole file is accepted.
    CString RefuseUndeliverableWindow();

    // Stores the hardware decision of start-up and looks for a camera.
    void Init(bool hardware);
    // Camera detection: the camera library's first camera, else the camera server, else none.
    void InitCamera(const CString& iniPath);
    void CloseCamera();

    // The "Acquisition Parameters" dialog; on OK the values apply from the next cycle.
    void EditParameters();

    void SetTestPictureName(const CString& name) { m_TestPictureName = name; }
    const CString& GetTestPictureName() const { return m_TestPictureName; }

    // Starts playing (first cycle one second from now) or stops after the current idle call.
    void TogglePlay();
    bool IsPlaying() const { return m_Playing; }
    // Runs one acquisition cycle when one is due.
    void OnIdle();
    // When the next cycle is due (meaningful while playing), for the host's idle scheduling.
    CTime GetNextCycleTime() const { return m_NextCycle; }

    // Test sources without camera: the synthetic cell pattern and laser stripes, each from two
    // fresh values of the standard library's generator.
    static void FillSyntheticPattern(CImage& image);
    static void FillSyntheticStripes(CImage& image);

    bool m_ForceTestPicture = false;
    CString m_TestRunFolder;       // replaced by the "Test run" command
    LONG m_TestFileCounter = 1;    // number of the next file of a test run
    CAcquisitionParams m_Params;
    int m_CameraKind = kNoCamera;

private:
    void InitLibraryCamera(CameraLibrary& library, const std::string& deviceName);
    void InitServerCamera(const CString& iniPath);

    // Steps of one cycle between the schedule and the catch-up; elapsed: seconds since the last one.
    void RunCycle(LONG elapsed);
    bool TakeCellPicture(CImage& cell, bool earlyLightOff);
    bool TakeLaserPicture(CImage& laser, double laserExposure, bool earlyLightOff);
    // A frame of the library camera into image; false (camera kind 0, message) on a failure.
    bool GrabLibraryFrame(CImage& image, LONG exposureMs, LONG binning, const char* picture);
    // Sets up the server camera's read-out window for binning.
    void PrepareServerExposure(LONG binning);
    // Exposes and reads the server camera's picture; false when the exposure or read failed.
    // afterExposure runs between the end of the exposure and the read-out.
    bool ExposeServerPicture(CImage& image, double seconds, LONG pixelShift, const char* picture,
                             const std::function<void()>& afterExposure);
    void WaitForServerStatus(int32_t wanted);
    // A cycle that cannot go on (a failed checked camera server call, pictures that cannot be
    // allocated): light and beam back to their state between cycles, the pending data point
    // dropped with a message.
    void AbandonCycle(const CString& reason);
    // A cycle's problem: the pending data point's message log and the status bar.
    void ReportCycleMessage(const CString& text);

    CBeamGuiding* Beam() const;
    bool TestRunOn() const;
    CString TestRunFile(const char* format);

    CAcquisitionHost* m_pApp;      // not owned
    CMicroscope* m_pLight;         // not owned
    bool m_Hardware = false;
    CString m_TestPictureName;
    CString m_CameraIniPath;
    std::shared_ptr<CameraServer> m_pCameraServer;  // only while it is the selected camera
    CameraLibrary* m_pCameraLibrary = nullptr;      // the library of the library camera
    CameraLibrary::Handle m_CameraHandle = 0;
    int32_t m_VisibleArea[4] = {0, 0, 0, 0};

    bool m_Playing = false;
    CTime m_LastCycle;
    CTime m_NextCycle;
    std::unique_ptr<CDataPointDoc> m_pPending;  // the data point a cycle fills
    bool m_BeamWasOn = false;                   // the beam switch before the cycle
};
