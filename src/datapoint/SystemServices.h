#pragma once
// What the documents, the acquisition and the views ask of the program around them, without
// knowing the application object: the user's settings, the beam control and the template of new
// laser foci, the detection, the parameter file, the run directory tree and the preview windows.
// The application object implements it; GetSystemServices finds it.

#include "framework/Geometry.h"
#include "framework/String.h"
#include "framework/Types.h"

class CBeamGuiding;
class CBeamStopDlg;
class CDataPointDoc;
class CDataPointRun;

// The user's settings that the documents and views follow (stored in the parameter file unless noted).
struct CUserSettings {
    LONG m_ImageCacheSize = 1;          // data points whose pictures stay in memory
    CSize m_LaserSize{1000, 1000};      // nm
    LONG m_PreviewShrink = 10;
    LONG m_PlaybackSpeed = 10;          // ms, run form playback
    LONG m_AutoSaveInterval = 10;       // minutes; 0 = never
    LONG m_ReferenceNumber = 1;         // fixed reference picture
    LONG m_ReferenceOffset = 10;        // relative reference: distance back from the active data point
    LONG m_ReferenceMode = 0;           // 0 fixed, 1 relative
    bool m_TestRun = false;             // not stored
    bool m_StoreDataPoints = true;      // not stored
};

// The detection pictures of data points and of whole runs, with the guiding's settings (the
// guiding implements it).
class CDataPointDetector {
public:
    // The detection picture of dataPoint; false when it has no cell picture to detect in.
    virtual bool DetectDataPoint(CDataPointDoc& dataPoint) = 0;
    // "Calc all detection images": starts the detection of every data point of run, one per idle
    // pass, or stops the one under way.
    virtual void CalcAllDetectionImages(CDataPointRun& run) = 0;
    virtual bool IsDetecting(const CDataPointRun& run) const = 0;

protected:
    ~CDataPointDetector() = default;
};

class CSystemServices : public CUserSettings {
public:
    // The beam control (null before start-up made it) and the template of new laser foci.
    virtual CBeamGuiding* GetBeamGuiding() const = 0;
    virtual CBeamStopDlg& GetBeamStopTemplate() = 0;
    virtual CDataPointDetector* GetDetector() const = 0;
    // Writes the parameter file to path (a run keeps a copy); a failure is reported.
    virtual bool SaveParameters(const CString& path) = 0;
    // The run directory tree <root><data><yymmdd>/R<nn>/: the data directory <root><data>, and
    // the directory of run number (-1: the next free number of the day, with create only). A
    // directory that cannot be made is reported, or, when failure is given, described there.
    virtual CString GetDataPath() const = 0;
    virtual void CreateRunDirectory(CString& runDirectory, bool create, LONG number, CString* failure = nullptr) = 0;
    // Moves the preview windows to dp when its run shows its preview and dp has something to show;
    // with open, one is opened when there is none. Whether dp shows in a preview.
    virtual bool ShowPreview(CDataPointDoc& dp, bool open = false) = 0;
    // The acquisition cycle waits from PauseCycle to ResumeCycle (pauses nest); see CCyclePause.
    virtual void PauseCycle() = 0;
    virtual void ResumeCycle() = 0;

protected:
    ~CSystemServices() = default;
};

// While a dialog edits what the acquisition cycle uses (acquisition, beam guiding, guiding, data
// extraction, laser focus parameters) the cycle waits and the status bar says so; the new values
// apply from the next cycle. Other dialogs and message boxes leave the cycle running.
class CCyclePause {
public:
    explicit CCyclePause(CSystemServices* services) : m_pServices(services)
    {
        if (m_pServices) m_pServices->PauseCycle();
    }
    ~CCyclePause()
    {
        if (m_pServices) m_pServices->ResumeCycle();
    }
    CCyclePause(const CCyclePause&) = delete;
    CCyclePause& operator=(const CCyclePause&) = delete;

private:
    CSystemServices* m_pServices;
};

// The services of the process (its application object); null in programs without them.
CSystemServices* GetSystemServices();
