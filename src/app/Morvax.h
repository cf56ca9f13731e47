#pragma once
// The application object: starts the program, owns the long-lived subsystem objects (light,
// acquisition, beam control, guiding, laser focus template), keeps the user configuration and its
// parameter file "Params.dat", guards the hardware (only the first running instance drives it)
// and routes the application-level commands.

#include "acquisition/AcquisitionHost.h"
#include "app/DeviceSet.h"
#include "beam/BeamStopDlg.h"
#include "framework/Geometry.h"
#include "framework/WinApp.h"
#include "platform/InstanceLock.h"
#include "run/ViewRoles.h"

#include <memory>

class CAcquisition;
class CBeamGuiding;
class CDataPointDoc;
class CDocTemplate;
class CGuiding;
class CMicroscope;
class CRunDoc;

class CMorvaxApp : public CWinApp, public CAcquisitionHost {
    DECLARE_DYNAMIC(CMorvaxApp)
public:
    // Which device libraries the process has: simulated devices (the camera library's camera, or
    // the camera server's), real GenICam cameras with the board and light simulated, or none at all.
    using Devices = CDeviceSet::Kind;
    // The device option's values "sim", "sim-server", "aravis" (in builds with Aravis), "none";
    // false for any other.
    static bool ParseDevices(const CString& text, Devices& devices);

    // All settings at their defaults; the parameter file path is fixed here, from the start directory.
    CMorvaxApp();
    // Shutdown: writes the parameter file, destroys the subsystem objects, releases the instance lock.
    ~CMorvaxApp() override;

    bool InitInstance() override;
    bool OnIdle(LONG count) override;
    // The next due cycle while playing, the next auto save of the runs.
    uint64_t GetNextIdleTime() override;

    // Creates the light, the acquisition and the beam control (start-up steps 5 to 7); also used by
    // tools that only read and write parameter files.
    void CreateSubsystemObjects();

    // Reads the parameter file; a missing file changes nothing, silently. A file that cannot be read
    // as a whole is reported once and every setting keeps the value it had. True when it was read.
    // With failure given nothing is reported: any failure, a missing file too, is described there.
    bool LoadParameters(const CString& path, CString* failure = nullptr);
    // Writes the parameter file (atomically); a failure is reported and the old file stays.
    bool SaveParameters(const CString& path) override;
    // The write at shutdown: a failure goes to standard error (to a box only when a person can
    // answer it) and makes the process end with exit code 1.
    void SaveParametersAtShutdown();
    // Moves the parameter file refused at start-up aside (reported), so that the file written at the
    // end replaces nothing the user had.
    void SetRefusedParameterFileAside();
    const CString& GetParameterFilePath() const { return m_ParameterFilePath; }
    // Another parameter file for start-up to read (before the devices are set up) and shutdown to write.
    void SetParameterFilePath(const CString& path) { m_ParameterFilePath = path; }

    // Runs and data points: the document templates (null before start-up registered them), the
    // active run (made, with its window, when there is none), and the run directory tree
    // <root><data><yymmdd>/R<nn>/ (number -1: the next free number of the day, with create only).
    // A directory that cannot be made is reported, or, when failure is given, described there.
    CDocTemplate* GetRunFormTemplate() const { return m_pRunFormTemplate; }
    CDocTemplate* GetRunTextTemplate() const { return m_pRunTextTemplate; }
    CDocTemplate* GetDataPointTemplate() const { return m_pDataPointTemplate; }
    CRunDoc* GetActiveRunDoc();
    void CreateRunDirectory(CString& runDirectory, bool create, LONG number, CString* failure = nullptr) override;
    // The data directory of the tree: <root><data>.
    CString GetDataPath() const override;
    // File prompts start in the data directory until a file was opened or saved.
    CString GetDefaultFileFolder() override { return GetDataPath(); }

    // Waits ms on the platform clock (sleeping on the real clock; the virtual clock moves on at once).
    void WaitMs(DWORD ms);

    // The hardware decision of start-up: the setting, the first instance and the device libraries.
    bool IsHardwareUsed() const { return m_HardwareUsed; }
    bool IsFirstInstance() const { return m_InstanceLock.IsHeld(); }
    Devices GetDevices() const { return m_Devices; }
    // Chooses the devices before start-up (a device option on the command line still wins).
    void SetDevices(Devices devices) { m_Devices = devices; }
    // The real camera to use (the camera option, an Aravis device id); empty: the first one found.
    void SetCameraId(const CString& id) { m_CameraId = id; }
    // The board that steers the beam and the light (a board option on the command line still wins).
    void SetBoard(const CDeviceSet::Board& board) { m_Board = board; }

    // Run control. The "&Play" action: starts or stops playing and tells the guiding object.
    void TogglePlay();
    // Takes over a new data point of the acquisition cycle: the guiding step moves the laser, the
    // active run appends the data point; after "&One Picture" playing stops.
    // elapsed: whole seconds between the starts of the last two cycles.
    void OnNewDataPoint(std::unique_ptr<CDataPointDoc> dataPoint, LONG elapsed) override;
    // Moves the preview windows to dp when its run shows its preview and dp has something to show;
    // with open, one is opened when there is none. Whether dp shows in a preview.
    bool ShowPreview(CDataPointDoc& dp, bool open = false) override;
    // "Calibrate laser": the last focus of the held laser path over a 6 x 4 grid, one picture each.
    void CalibrateLaser();

    // The cycle waits while a dialog edits what it uses (CCyclePause); the status bar says so.
    void PauseCycle() override;
    void ResumeCycle() override;
    bool IsCyclePaused() const { return m_CyclePauses > 0; }
    static constexpr const char* kCyclePausedText = "Recording paused while its parameters are edited";

    CMicroscope* GetMicroscope() const { return m_pMicroscope.get(); }
    CAcquisition* GetAcquisition() const { return m_pAcquisition.get(); }
    CBeamGuiding* GetBeamGuiding() const override { return m_pBeamGuiding.get(); }
    CGuiding* GetGuiding() const { return m_pGuiding.get(); }
    CDataPointDetector* GetDetector() const override;
    CBeamStopDlg& GetBeamStopTemplate() override { return m_BeamStopTemplate; }

    // Configuration (stored in the parameter file unless noted), besides the user's settings that
    // the documents follow (CUserSettings).
    bool m_HardwareAccess = true;
    CString m_RootDirectory;            // with trailing slash
    CString m_DataDirectory;            // relative to the root directory
    bool m_ReservedFlag = false;        // stored; nothing reads it
    bool m_OnePicture = false;          // not stored
    bool m_FirstFileNewDone = false;    // not stored
    bool m_SaveParametersAtExit = true; // tools that borrow the program's start-up keep the file

protected:
    void OnFileNew() override;

private:
    int m_CyclePauses = 0;

    void SerializeParameters(CArchive& ar);
    void RegisterRunTemplates();
    void RegisterDataPointTemplate();
    void ParseDeviceOption();

    void OnAppAbout();
    void OnGeneralProperties();
    void OnReferenceImage();
    void OnBeamOnOff();
    void OnUpdateBeamOnOff(CCmdUI* pCmdUI);
    void OnMicroscopeLight();
    void OnUpdateMicroscopeLight(CCmdUI* pCmdUI);
    void OnGuiding();
    void OnDataExtraction();
    void OnBeamGuiding();
    void OnBeamstopTemplate();
    void OnZoomIn();
    void OnZoomOut();
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    void OnImageAcquisition();
    void OnPlay() { TogglePlay(); }
    void OnUpdatePlay(CCmdUI* pCmdUI);
    void OnOnePicture();
    void OnTestRun();
    void OnUpdateTestRun(CCmdUI* pCmdUI);
    void OnStoreDataPoints();
    void OnUpdateStoreDataPoints(CCmdUI* pCmdUI);

    CString m_ParameterFilePath;
    InstanceLock m_InstanceLock;
    Devices m_Devices = Devices::Simulated;
    CString m_CameraId;
    CDeviceSet::Board m_Board;
    bool m_HardwareUsed = false;
    bool m_ParametersLoaded = false;    // start-up read (or tried to read) the parameter file

    std::unique_ptr<CDeviceSet> m_pDeviceSet;
    std::unique_ptr<CMicroscope> m_pMicroscope;
    std::unique_ptr<CAcquisition> m_pAcquisition;
    std::unique_ptr<CBeamGuiding> m_pBeamGuiding;
    std::unique_ptr<CGuiding> m_pGuiding;
    CBeamStopDlg m_BeamStopTemplate;

    // Owned by the framework's template list.
    CDocTemplate* m_pRunFormTemplate = nullptr;
    CDocTemplate* m_pRunTextTemplate = nullptr;
    CDocTemplate* m_pDataPointTemplate = nullptr;
};

// The application object of the process (null when none or another kind exists).
CMorvaxApp* GetMorvaxApp();

// User messages the zoom commands send to the main frame.
constexpr UINT WM_ZOOM_IN = 0x8010;
constexpr UINT WM_ZOOM_OUT = 0x8011;
