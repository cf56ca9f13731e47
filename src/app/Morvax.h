#pragma once
// The application object: starts the program, owns the long-lived subsystem objects (light,
// acquisition, beam control, guiding, laser focus template), keeps the user configuration and its
// parameter file "Params.dat", guards the hardware (only the first running instance drives it)
// and routes the application-level commands.

#include "beam/BeamStopDlg.h"
#include "framework/Geometry.h"
#include "framework/WinApp.h"
#include "platform/InstanceLock.h"

#include <memory>

class CAcquisition;
class CBeamGuiding;
class CDocTemplate;
class CGuiding;
class CMicroscope;
class CRunDoc;

class CMorvaxApp : public CWinApp {
    DECLARE_DYNAMIC(CMorvaxApp)
public:
    // Which device libraries the process has: simulated devices, or none at all.
    enum class Devices { Simulated, None };

    // All settings at their defaults; the parameter file path is fixed here, from the start directory.
    CMorvaxApp();
    // Shutdown: writes the parameter file, destroys the subsystem objects, releases the instance lock.
    ~CMorvaxApp() override;

    bool InitInstance() override;
    bool OnIdle(LONG count) override;

    // Creates the light, the acquisition and the beam control (start-up steps 5 to 7); also used by
    // tools that only read and write parameter files.
    void CreateSubsystemObjects();

    // Reads the parameter file; a missing file changes nothing, silently. A file that cannot be read
    // as a whole is reported once and every setting keeps the value it had. True when it was read.
    // With failure given nothing is reported: any failure, a missing file too, is described there.
    bool LoadParameters(const CString& path, CString* failure = nullptr);
    // Writes the parameter file (atomically); a failure is reported and the old file stays.
    bool SaveParameters(const CString& path);
    // Moves the parameter file refused at start-up aside (reported), so that the file written at the
    // end replaces nothing the user had.
    void SetRefusedParameterFileAside();
    const CString& GetParameterFilePath() const { return m_ParameterFilePath; }

    // Runs and data points: the document templates (null before start-up registered them), the
    // active run (made, with its window, when there is none), and the run directory tree
    // <root><data><yymmdd>/R<nn>/ (number -1: the next free number of the day, with create only).
    // A directory that cannot be made is reported, or, when failure is given, described there.
    CDocTemplate* GetRunFormTemplate() const { return m_pRunFormTemplate; }
    CDocTemplate* GetRunTextTemplate() const { return m_pRunTextTemplate; }
    CDocTemplate* GetDataPointTemplate() const { return m_pDataPointTemplate; }
    CRunDoc* GetActiveRunDoc();
    void CreateRunDirectory(CString& runDirectory, bool create, LONG number, CString* failure = nullptr);

    // Busy wait on the millisecond tick counter.
    void WaitMs(DWORD ms);

    // The hardware decision of start-up: the setting, the first instance and the device libraries.
    bool IsHardwareUsed() const { return m_HardwareUsed; }
    bool IsFirstInstance() const { return m_InstanceLock.IsHeld(); }
    Devices GetDevices() const { return m_Devices; }

    CMicroscope* GetMicroscope() const { return m_pMicroscope.get(); }
    CAcquisition* GetAcquisition() const { return m_pAcquisition.get(); }
    CBeamGuiding* GetBeamGuiding() const { return m_pBeamGuiding.get(); }
    CGuiding* GetGuiding() const { return m_pGuiding.get(); }
    CBeamStopDlg& GetBeamStopTemplate() { return m_BeamStopTemplate; }

    // Configuration (stored in the parameter file unless noted).
    bool m_HardwareAccess = true;
    LONG m_ImageCacheSize = 1;          // data points whose pictures stay in memory
    CSize m_LaserSize{1000, 1000};      // nm
    LONG m_PreviewShrink = 10;
    LONG m_PlaybackSpeed = 10;          // ms, run form playback
    LONG m_AutoSaveInterval = 10;       // minutes; 0 = never
    CString m_RootDirectory;            // with trailing slash
    CString m_DataDirectory;            // relative to the root directory
    LONG m_ReferenceNumber = 1;         // fixed reference picture
    LONG m_ReferenceOffset = 10;        // relative reference: distance back from the active data point
    LONG m_ReferenceMode = 0;           // 0 fixed, 1 relative
    bool m_ReservedFlag = false;        // stored; nothing reads it
    bool m_TestRun = false;             // not stored
    bool m_OnePicture = false;          // not stored
    bool m_StoreDataPoints = true;      // not stored
    bool m_FirstFileNewDone = false;    // not stored

protected:
    void OnFileNew() override;

private:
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

    CString m_ParameterFilePath;
    InstanceLock m_InstanceLock;
    Devices m_Devices = Devices::Simulated;
    bool m_HardwareUsed = false;
    bool m_ParametersLoaded = false;    // start-up read (or tried to read) the parameter file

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
