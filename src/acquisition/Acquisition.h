#pragma once
// Owner of the camera and of the acquisition cycle: it detects the camera at start-up, takes the
// cell and laser pictures of each cycle and hands every new data point to the application.

#include "acquisition/AcquisitionParams.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Time.h"

class CArchive;
class CDataPointDoc;
class CMicroscope;
class CMorvaxApp;

class CAcquisition : public CObject {
    DECLARE_DYNAMIC(CAcquisition)
public:
    enum CameraKind { kNoCamera = -1, kCameraFailed = 0, kFliCamera = 1, kAutomationCamera = 2 };

    CAcquisition(CMorvaxApp* app, CMicroscope* light);
    ~CAcquisition() override;
    CAcquisition(const CAcquisition&) = delete;
    CAcquisition& operator=(const CAcquisition&) = delete;

    // The acquisition record of the parameter file: test picture name, "Force test picture",
    // then the acquisition parameters.
    void Serialize(CArchive& ar) override;

    // Stores the hardware decision of start-up and looks for a camera.
    void Init(bool hardware);

    void SetTestPictureName(const CString& name) { m_TestPictureName = name; }
    const CString& GetTestPictureName() const { return m_TestPictureName; }

    bool IsPlaying() const { return m_Playing; }
    // The second at which the next cycle is due (while playing).
    CTime GetNextCycle() const { return m_NextCycle; }

    bool m_ForceTestPicture = false;
    CString m_TestRunFolder;       // replaced by the "Test run" command
    LONG m_TestFileCounter = 1;    // number of the next file of a test run
    CAcquisitionParams m_Params;
    int m_CameraKind = kNoCamera;

private:
    CMorvaxApp* m_pApp;            // not owned
    CMicroscope* m_pLight;         // not owned
    bool m_Hardware = false;
    CString m_TestPictureName;
    CString m_CameraIniPath;

    bool m_Playing = false;
    CTime m_LastCycle;
    CTime m_NextCycle;
    CDataPointDoc* m_pPending = nullptr;  // owned while a cycle fills it
};
