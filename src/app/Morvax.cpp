#include "app/Morvax.h"

#include "acquisition/Acquisition.h"
#include "acquisition/SceneConnection.h"
#include "app/AboutDlg.h"
#include "app/GeneralPropertiesDlg.h"
#include "app/ReferenceImageDlg.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/Microscope.h"
#include "datapoint/DataPointDoc.h"
#include "datapoint/Hint.h"
#include "framework/ArchiveFile.h"
#include "framework/DocTemplate.h"
#include "framework/Host.h"
#include "framework/Resources.h"
#include "framework/View.h"
#include "guiding/Guiding.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "resource/MessagePane.h"
#include "resource/Resource.h"
#include "run/Directories.h"
#include "run/RunDoc.h"
#include "ui/ChildFrm.h"
#include "ui/DataPointView.h"
#include "ui/MainFrm.h"
#include "ui/MyEditView.h"
#include "ui/RunForm.h"
#include "ui/RunFormFrame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CMorvaxApp, CWinApp)

namespace {
const char kParameterFileName[] = "Params.dat";
const char kDevicesOption[] = "--devices=";
const char kCameraOption[] = "--camera=";
const char kBoardOption[] = "--board=";
}

CMorvaxApp* GetMorvaxApp()
{
    return DynamicDowncast<CMorvaxApp>(AfxGetApp());
}

CMorvaxApp::CMorvaxApp()
    : CWinApp("Morvax"),
      m_RootDirectory(DefaultRootDirectory()),
      m_DataDirectory(DefaultDataDirectory()),
      m_pGuiding(std::make_unique<CGuiding>())
{
    // Fixed now: later changes of the current directory (the run directories) do not move it.
    CString directory = CurrentDirectory();
    if (directory.empty()) directory = ".";
    m_ParameterFilePath = directory + "/" + kParameterFileName;

    MapCommand(ID_APP_ABOUT, &CMorvaxApp::OnAppAbout);
    MapCommand(ID_GENERAL_PROPERTIES, &CMorvaxApp::OnGeneralProperties);
    MapCommand(ID_REFERENCE_IMAGE, &CMorvaxApp::OnReferenceImage);
    MapCommand(ID_BEAM_ON_OFF, &CMorvaxApp::OnBeamOnOff, &CMorvaxApp::OnUpdateBeamOnOff);
    MapCommand(ID_MICROSCOPE_LIGHT, &CMorvaxApp::OnMicroscopeLight, &CMorvaxApp::OnUpdateMicroscopeLight);
    MapCommand(ID_GUIDING, &CMorvaxApp::OnGuiding);
    MapCommand(ID_DATA_EXTRACTION, &CMorvaxApp::OnDataExtraction);
    MapCommand(ID_BEAM_GUIDING, &CMorvaxApp::OnBeamGuiding);
    MapCommand(ID_BEAMSTOP_TEMPLATE, &CMorvaxApp::OnBeamstopTemplate);
    MapCommand(ID_ZOOM_IN, &CMorvaxApp::OnZoomIn);
    MapCommand(ID_ZOOM_OUT, &CMorvaxApp::OnZoomOut);
    MapCommand(ID_IMAGE_ACQUISITION, &CMorvaxApp::OnImageAcquisition);
    MapCommand(ID_PLAY, &CMorvaxApp::OnPlay, &CMorvaxApp::OnUpdatePlay);
    MapCommand(ID_ONE_PICTURE, &CMorvaxApp::OnOnePicture);
    MapCommand(ID_TEST_RUN, &CMorvaxApp::OnTestRun, &CMorvaxApp::OnUpdateTestRun);
    MapCommand(ID_STORE_DATA_POINTS, &CMorvaxApp::OnStoreDataPoints, &CMorvaxApp::OnUpdateStoreDataPoints);
    MapCommand(ID_CALIBRATE_LASER, &CMorvaxApp::CalibrateLaser);
    // Handled by the data point view; kept enabled here so they stay reachable without one.
    for (UINT id : {ID_SELECT_REGION, ID_CELL_IMAGE_VISIBLE, ID_LASER_PATH_VISIBLE, ID_LASER_IMAGE_VISIBLE})
        MapUpdate(id, &CMorvaxApp::OnUpdateAlwaysEnabled);
}

CMorvaxApp::~CMorvaxApp()
{
    // Documents close first, each with its own windows: a run saves itself (with a copy of the
    // parameters) while the subsystem objects it uses still exist, and closes the windows of its
    // data points before the main window takes down the rest.
    CloseAllDocuments(true);
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();

    // A start-up that ended before the parameter file was read must not overwrite it with defaults.
    if (m_ParametersLoaded && m_SaveParametersAtExit) SaveParametersAtShutdown();
    if (m_pDeviceSet) DisconnectSimulatedScene();
    m_pAcquisition.reset();
    m_pBeamGuiding.reset();
    m_pMicroscope.reset();
    m_pGuiding.reset();
    m_pDeviceSet.reset();
    m_InstanceLock.Release();
}

void CMorvaxApp::CreateSubsystemObjects()
{
    if (!m_pMicroscope) m_pMicroscope = std::make_unique<CMicroscope>();
    if (!m_pAcquisition) m_pAcquisition = std::make_unique<CAcquisition>(this, m_pMicroscope.get());
    if (!m_pBeamGuiding) m_pBeamGuiding = std::make_unique<CBeamGuiding>(this);
}

bool CMorvaxApp::ParseDevices(const CString& text, Devices& devices)
{
    if (text == "sim") devices = Devices::Simulated;
    else if (text == "sim-server") devices = Devices::SimulatedServer;
    else if (text == "aravis" && CDeviceSet::HasAravis()) devices = Devices::Aravis;
    else if (text == "none") devices = Devices::None;
    else return false;
    return true;
}

void CMorvaxApp::ParseDeviceOption()
{
    for (const CString& arg : m_Arguments) {
        if (arg.rfind(kCameraOption, 0) == 0) m_CameraId = arg.substr(std::strlen(kCameraOption));
        if (arg.rfind(kBoardOption, 0) == 0) {
            std::string failure;
            if (!CDeviceSet::ParseBoard(arg.substr(std::strlen(kBoardOption)), m_Board, failure)) {
                TRACE("%s; the simulated board is used\n", failure.c_str());
                m_Board = {};
            }
        }
        if (arg.rfind(kDevicesOption, 0) != 0) continue;
        const CString value = arg.substr(std::strlen(kDevicesOption));
        if (!ParseDevices(value, m_Devices)) {
            if (value == "aravis")
                TRACE("This build has no real cameras (libaravis-dev was not installed when it was built); "
                      "simulated devices are used\n");
            else
                TRACE("Unknown device option %s; simulated devices are used\n", value.c_str());
            m_Devices = Devices::Simulated;
        }
    }
}

bool CMorvaxApp::InitInstance()
{
    ParseDeviceOption();

    // 1-2. Only the first instance may use the hardware.
    const CString mutexName = AfxLoadString(IDS_MUTEX_NAME);
    if (!m_InstanceLock.Acquire(mutexName))
        AfxMessageBox("CMorvaxApp::InitInstance: Another instance of Morvax is running. Disabling hardware access. ");

    // 3-4. ActiveX hosting and COM have no counterpart here.

    // 5-7.
    CreateSubsystemObjects();

    // 8-9.
    RegisterRunTemplates();

    // 10-12. Sockets, ActiveX hosting and three-dimensional controls have no counterpart here.

    // 13-14.
    SetRegistryKey("VORT");
    LoadStdProfileSettings(4);

    // 15.
    RegisterDataPointTemplate();

    // 16.
    auto* mainFrame = new CMainFrame;
    if (!mainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete mainFrame;
        return false;
    }
    m_pMainWnd = mainFrame;

    // 17. The main window opens dropped files; the shell's document types have no counterpart here.

    // 18-20.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) return false;

    // 21.
    mainFrame->ShowWindow(SW_SHOWMAXIMIZED);
    mainFrame->UpdateWindow();

    // 22. A refused file (damaged, or from a newer version) is kept: the file written at the end
    // must not destroy it.
    if (!LoadParameters(m_ParameterFilePath) && FileExists(m_ParameterFilePath)) SetRefusedParameterFileAside();
    m_ParametersLoaded = true;

    // 23. The devices are wired here, then each owner opens its own. A real board is opened only
    // when the hardware is used.
    m_HardwareUsed = m_HardwareAccess && m_InstanceLock.IsHeld() && m_Devices != Devices::None;
    m_pDeviceSet = std::make_unique<CDeviceSet>(m_Devices, m_CameraId, m_HardwareUsed ? m_Board : CDeviceSet::Board{});
    if (!m_pDeviceSet->BoardFailure().empty())
        AfxMessageBox("CMorvaxApp::InitInstance: The board is not used: " + m_pDeviceSet->BoardFailure());
    if (m_Devices == Devices::Simulated || m_Devices == Devices::SimulatedServer) {
        ConnectSimulatedScene(m_pAcquisition->m_Params);
        ChooseSimulatedSample(m_Arguments, "CMorvaxApp::InitInstance");
    }
    m_pAcquisition->Init(m_HardwareUsed);
    const bool boardUsed = m_HardwareUsed && m_pDeviceSet->HasBoard();
    m_pMicroscope->InitialUpdate(boardUsed);
    m_pBeamGuiding->InitialUpdate(boardUsed);
    return true;
}

void CMorvaxApp::PauseCycle()
{
    if (m_CyclePauses++ == 0 && m_pAcquisition && m_pAcquisition->IsPlaying()) ShowInMessagePane(kCyclePausedText);
}

void CMorvaxApp::ResumeCycle()
{
    if (--m_CyclePauses == 0 && m_pAcquisition && m_pAcquisition->IsPlaying()) ShowInMessagePane("");
}

bool CMorvaxApp::OnIdle(LONG)
{
    if (m_pAcquisition && !IsCyclePaused()) m_pAcquisition->OnIdle();
    if (m_pRunFormTemplate)
        for (CDocument* doc : m_pRunFormTemplate->GetDocuments()) {
            auto* run = DynamicDowncast<CRunDoc>(doc);
            if (!run) continue;
            run->OnIdle();
            for (CView* view : run->GetViews())
                if (auto* idleView = dynamic_cast<CIdleView*>(view)) idleView->OnIdleUpdate();
        }
    // One data point of "Calc all detection images" per call.
    const bool detecting = m_pGuiding->OnIdle();
    // More idle time only while busy; a due cycle is timed by GetNextIdleTime.
    return detecting;
}

uint64_t CMorvaxApp::GetNextIdleTime()
{
    uint64_t next = kNoIdleWork;
    // Whole-second schedules are due when their second begins.
    auto dueAt = [&next](CTime second) { next = std::min(next, uint64_t{second.GetTime()} * 1000); };
    if (m_pAcquisition && m_pAcquisition->IsPlaying() && !IsCyclePaused()) dueAt(m_pAcquisition->GetNextCycleTime());
    if (m_pRunFormTemplate)
        for (CDocument* doc : m_pRunFormTemplate->GetDocuments()) {
            CTime due;
            if (auto* run = DynamicDowncast<CRunDoc>(doc); run && run->GetNextAutoSave(due)) dueAt(due);
        }
    // A repeating run form steps on its own millisecond interval.
    DWORD untilRepeat = 0;
    if (CRunForm::TimeToNextRepeat(m_pRunFormTemplate, untilRepeat))
        next = std::min(next, CurrentClock().Milliseconds() + untilRepeat);
    return next;
}

void CMorvaxApp::OnFileNew()
{
    // The empty command line's File New at start-up opens nothing; every later one opens a run.
    if (!m_FirstFileNewDone) {
        m_FirstFileNewDone = true;
        return;
    }
    if (m_pRunFormTemplate) m_pRunFormTemplate->OpenDocumentFile(nullptr);
}

// ---- Runs and data points ----

void CMorvaxApp::RegisterRunTemplates()
{
    m_pRunFormTemplate = new CMultiDocTemplate(IDR_RUNFORTYPE, RUNTIME_CLASS(CRunDoc), RUNTIME_CLASS(CRunFormFrame),
                                               RUNTIME_CLASS(CRunForm));
    AddDocTemplate(m_pRunFormTemplate);
    m_pRunTextTemplate = new CMultiDocTemplate(IDR_TEXTTYPE, RUNTIME_CLASS(CRunDoc), RUNTIME_CLASS(CMDIChildWnd),
                                               RUNTIME_CLASS(CMyEditView));
    AddDocTemplate(m_pRunTextTemplate);
}

void CMorvaxApp::RegisterDataPointTemplate()
{
    m_pDataPointTemplate = new CMultiDocTemplate(IDR_DATAPOINTTYPE, RUNTIME_CLASS(CDataPointDoc),
                                                 RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CDataPointView));
    AddDocTemplate(m_pDataPointTemplate);
}

CRunDoc* CMorvaxApp::GetActiveRunDoc()
{
    CRunDoc* run = nullptr;
    if (m_pRunFormTemplate) {
        for (CDocument* doc : m_pRunFormTemplate->GetDocuments())
            if ((run = DynamicDowncast<CRunDoc>(doc)) && run->IsActive()) return run;
        run = DynamicDowncast<CRunDoc>(m_pRunFormTemplate->CreateNewDocument());
        if (run) {
            run->SetActive();
            run->UpdateTitle();
            if (CFrameWnd* frame = m_pRunFormTemplate->CreateNewFrame(run, nullptr))
                m_pRunFormTemplate->InitialUpdateFrame(frame, run, true);
        }
    }
    if (!run || !run->IsActive()) AfxMessageBox("CMorvaxApp : GetActiveRunDoc : Active Run Doc not found");
    return run;
}

namespace {

// The directory is there after the call: found, or made when create is set (a failure is reported,
// or described in failure when that is given).
bool EnterRunTreeLevel(const CString& directory, bool create, CString* failure)
{
    if (IsDirectory(directory)) return true;
    if (!create) return false;
    CString reason;
    if (MakeDirectory(directory, &reason)) return true;
    if (failure) *failure = FileErrorText("CMorvaxApp", "CreateRunDirectory", directory, reason);
    else AfxReportFileError("CMorvaxApp", "CreateRunDirectory", directory, reason);
    return false;
}

// One more than the largest number of the entries "R<number>" without extension (1 when none).
LONG NextRunNumber(const CString& dateDirectory)
{
    std::vector<DirectoryEntry> entries;
    ListDirectory(dateDirectory, "*.", entries);
    LONG largest = 0;
    for (const DirectoryEntry& entry : entries)
        if (!entry.name.empty() && entry.name[0] == 'R')
            largest = std::max<LONG>(largest, std::atoi(entry.name.substr(1, 6).c_str()));
    return largest + 1;
}

// A new run's directory, made by this process: another program recording into the same tree at
// the same moment gets the next number. Empty (reported) when none can be made.
CString ClaimRunDirectory(const CString& dateDirectory, CString* failure)
{
    constexpr int kAttempts = 1000;
    LONG number = NextRunNumber(dateDirectory);
    CString directory, reason;
    for (int attempt = 0; attempt < kAttempts; ++attempt, ++number) {
        directory = Format("%sR%02i/", dateDirectory.c_str(), number);
        bool existed = false;
        if (MakeNewDirectory(directory, existed, &reason)) return directory;
        if (!existed) break;
    }
    if (failure) *failure = FileErrorText("CMorvaxApp", "CreateRunDirectory", directory, reason);
    else AfxReportFileError("CMorvaxApp", "CreateRunDirectory", directory, reason);
    return CString();
}

}  // namespace

CString CMorvaxApp::GetDataPath() const
{
    return UsableDirectory(m_RootDirectory) + UsableDirectory(m_DataDirectory);
}

void CMorvaxApp::CreateRunDirectory(CString& runDirectory, bool create, LONG number, CString* failure)
{
    // Paths are built from the tree's strings; the process's current directory is left alone.
    runDirectory.clear();
    const CString root = UsableDirectory(m_RootDirectory);
    const CString dataPath = GetDataPath();
    const CString dateDirectory = dataPath + CTime::GetCurrentTime().Format("%y%m%d") + "/";
    for (const CString& level : {root, dataPath, dateDirectory})
        if (!EnterRunTreeLevel(level, create, failure)) return;
    if (number == -1 && create) {
        runDirectory = ClaimRunDirectory(dateDirectory, failure);
        return;
    }
    if (number == -1) return;
    const CString directory = Format("%sR%02i/", dateDirectory.c_str(), number);
    if (EnterRunTreeLevel(directory, create, failure)) runDirectory = directory;
}

void CMorvaxApp::SerializeParameters(CArchive& ar)
{
    m_pAcquisition->Serialize(ar);
    m_pBeamGuiding->SerializeParameters(ar);
    m_pGuiding->Serialize(ar);
    m_BeamStopTemplate.Serialize(ar);
    ar.SerializeYesNo(m_ReservedFlag);
    ar.SerializeYesNo(m_HardwareAccess);
    if (ar.IsStoring()) {
        ar << m_DataDirectory << m_ImageCacheSize << m_LaserSize << m_PreviewShrink << m_ReferenceNumber
           << m_ReferenceMode << m_ReferenceOffset << m_RootDirectory << m_PlaybackSpeed << m_AutoSaveInterval;
    } else {
        ar >> m_DataDirectory >> m_ImageCacheSize >> m_LaserSize >> m_PreviewShrink >> m_ReferenceNumber
           >> m_ReferenceMode >> m_ReferenceOffset >> m_RootDirectory >> m_PlaybackSpeed >> m_AutoSaveInterval;
    }
}

bool CMorvaxApp::LoadParameters(const CString& path, CString* failure)
{
    CreateSubsystemObjects();
    // A record that breaks off half way must not leave half of the settings changed.
    CArchive before;
    SerializeParameters(before);
    const auto read = [this](CArchive& ar) { SerializeParameters(ar); };
    CString reason;
    const RecordFileStatus status = failure ? LoadRecordFile(path, read, reason)
                                            : LoadRecordFile("CMorvaxApp", "LoadParameters", path, read, false);
    if (failure && status != RecordFileStatus::Loaded) *failure = FileErrorText("CMorvaxApp", "LoadParameters", path, reason);
    if (status == RecordFileStatus::BadRecord) {
        CArchive restore(before.GetBuffer());
        SerializeParameters(restore);
    }
    if (status != RecordFileStatus::Loaded) return false;
    const CString windowProblem = m_pAcquisition->RefuseUndeliverableWindow();
    if (!windowProblem.empty())
        AfxMessageBox(FileErrorText("CMorvaxApp", "LoadParameters", path, windowProblem), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void CMorvaxApp::SetRefusedParameterFileAside()
{
    // The first free name of "Params.dat.refused", "Params.dat.refused.2", ...: an earlier one stays too.
    for (int n = 1; n <= 100; ++n) {
        const CString aside = m_ParameterFilePath + ".refused" + (n > 1 ? Format(".%d", n) : CString());
        if (FileExists(aside) || IsDirectory(aside)) continue;
        CString reason;
        if (RenameFile(m_ParameterFilePath, aside, &reason))
            AfxMessageBox(FileErrorText("CMorvaxApp", "InitInstance", m_ParameterFilePath,
                                        "kept as " + aside + "; the parameters are the defaults"),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            AfxReportFileError("CMorvaxApp", "InitInstance", m_ParameterFilePath, reason);
        return;
    }
}

bool CMorvaxApp::SaveParameters(const CString& path)
{
    CreateSubsystemObjects();
    return StoreRecordFile("CMorvaxApp", "SaveParameters", path, [this](CArchive& ar) { SerializeParameters(ar); });
}

void CMorvaxApp::SaveParametersAtShutdown()
{
    CString reason;
    if (StoreRecordFile(m_ParameterFilePath, [this](CArchive& ar) { SerializeParameters(ar); }, reason)) return;
    // Under a termination signal or without a display nobody answers a box: the shutdown would
    // never end. Standard error always has it; the process ends with exit code 1.
    const CString text = FileErrorText("CMorvaxApp", "SaveParameters", m_ParameterFilePath, reason);
    CHost& host = AfxGetHost();
    host.Diagnostic("Unable to open file\n" + text + "\n");
    if (host.CanAskUser()) AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    host.NoteShutdownFailure();
}

void CMorvaxApp::WaitMs(DWORD ms)
{
    ::WaitMs(ms);
}

void CMorvaxApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.DoModal();
}

void CMorvaxApp::OnGeneralProperties()
{
    CGeneralPropertiesDlg dlg;
    dlg.m_ImageCacheSize = m_ImageCacheSize;
    dlg.m_LaserSizeX = m_LaserSize.cx;
    dlg.m_LaserSizeY = m_LaserSize.cy;
    dlg.m_DataDirectory = m_DataDirectory;
    dlg.m_RootDirectory = m_RootDirectory;
    dlg.m_PreviewShrink = m_PreviewShrink;
    dlg.m_TestPictureName = m_pAcquisition->GetTestPictureName();
    dlg.m_ForceTestPicture = m_pAcquisition->m_ForceTestPicture;
    dlg.m_HardwareAccess = m_HardwareAccess;
    dlg.m_PlaybackSpeed = m_PlaybackSpeed;
    dlg.m_AutoSaveInterval = m_AutoSaveInterval;
    if (dlg.DoModal() != IDOK) return;
    m_ImageCacheSize = dlg.m_ImageCacheSize;
    m_LaserSize = CSize(dlg.m_LaserSizeX, dlg.m_LaserSizeY);
    m_DataDirectory = dlg.m_DataDirectory;
    m_RootDirectory = dlg.m_RootDirectory;
    m_PreviewShrink = dlg.m_PreviewShrink;
    m_pAcquisition->SetTestPictureName(dlg.m_TestPictureName);
    m_pAcquisition->m_ForceTestPicture = dlg.m_ForceTestPicture;
    m_HardwareAccess = dlg.m_HardwareAccess;  // takes effect at the next start
    m_PlaybackSpeed = dlg.m_PlaybackSpeed;
    m_AutoSaveInterval = dlg.m_AutoSaveInterval;
}

void CMorvaxApp::OnReferenceImage()
{
    CReferenceImageDlg dlg;
    dlg.m_Mode = m_ReferenceMode == 1 ? 1 : 0;
    dlg.m_ReferenceNumber = m_ReferenceNumber;
    dlg.m_ReferenceOffset = m_ReferenceOffset;
    if (dlg.DoModal() != IDOK) return;
    m_ReferenceMode = dlg.m_Mode;
    m_ReferenceNumber = dlg.m_ReferenceNumber;
    m_ReferenceOffset = dlg.m_ReferenceOffset;
}

void CMorvaxApp::OnBeamOnOff()
{
    m_pBeamGuiding->ToggleBeam();
}

void CMorvaxApp::OnUpdateBeamOnOff(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pBeamGuiding != nullptr);
    pCmdUI->SetCheck(m_pBeamGuiding && m_pBeamGuiding->IsBeamOn() ? 1 : 0);
}

void CMorvaxApp::OnMicroscopeLight()
{
    m_pMicroscope->ToggleLight();
}

void CMorvaxApp::OnUpdateMicroscopeLight(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pMicroscope != nullptr);
    pCmdUI->SetCheck(m_pMicroscope && m_pMicroscope->IsLightOn() ? 1 : 0);
}

void CMorvaxApp::OnGuiding()
{
    const CCyclePause pause(this);
    m_pGuiding->EditParameters();
}

void CMorvaxApp::OnDataExtraction()
{
    const CCyclePause pause(this);
    m_pGuiding->EditDataExtraction();
}

void CMorvaxApp::OnBeamGuiding()
{
    const CCyclePause pause(this);
    m_pBeamGuiding->EditParameters();
}

void CMorvaxApp::OnBeamstopTemplate()
{
    const CCyclePause pause(this);
    m_BeamStopTemplate.DoModal();
}

void CMorvaxApp::OnZoomIn()
{
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_ZOOM_IN);
}

void CMorvaxApp::OnZoomOut()
{
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_ZOOM_OUT);
}

void CMorvaxApp::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
}

// ---- Run control ----

void CMorvaxApp::OnImageAcquisition()
{
    const CCyclePause pause(this);
    m_pAcquisition->EditParameters();
}

void CMorvaxApp::TogglePlay()
{
    m_pAcquisition->TogglePlay();
    m_pGuiding->SetActive(m_pAcquisition->IsPlaying());
}

void CMorvaxApp::OnUpdatePlay(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_pAcquisition && m_pAcquisition->IsPlaying() && !m_OnePicture ? 1 : 0);
}

void CMorvaxApp::OnOnePicture()
{
    m_OnePicture = true;
    TogglePlay();
}

void CMorvaxApp::OnTestRun()
{
    if (m_TestRun) {
        m_TestRun = false;
        return;
    }
    CString folder;
    if (!AfxGetHost().BrowseForFolder("Local Directory", folder)) return;
    // The file counter goes on from where the previous test run stopped.
    m_pAcquisition->m_TestRunFolder = folder;
    m_TestRun = true;
}

void CMorvaxApp::OnUpdateTestRun(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_TestRun ? 1 : 0);
}

void CMorvaxApp::OnStoreDataPoints()
{
    m_StoreDataPoints = !m_StoreDataPoints;
    CRunDoc* run = GetActiveRunDoc();
    if (run && m_StoreDataPoints) run->m_HasData = true;
}

void CMorvaxApp::OnUpdateStoreDataPoints(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_StoreDataPoints ? 1 : 0);
}

void CMorvaxApp::OnNewDataPoint(std::unique_ptr<CDataPointDoc> dataPoint, LONG elapsed)
{
    CRunDoc* run = GetActiveRunDoc();
    if (run) dataPoint->m_DetectionRegion = run->m_DetectionRegion;
    dataPoint->m_pLaserPath.reset();
    if (m_pBeamGuiding && m_pBeamGuiding->GetBeamPath()) {
        m_pGuiding->GuidingStep(*dataPoint, m_pBeamGuiding.get(), elapsed);
        // The reason a focus stays is where the user looks while recording, not only in the text window.
        if (!m_pGuiding->GetLastOutcome().empty()) ShowInMessagePane(m_pGuiding->GetLastOutcome());
    }
    if (run) run->AddDataPoint(std::move(dataPoint));
    if (m_OnePicture) {
        m_OnePicture = false;
        TogglePlay();
        if (auto* frame = DynamicDowncast<CMainFrame>(m_pMainWnd)) frame->GetToolBar().Invalidate();
    }
}

CDataPointDetector* CMorvaxApp::GetDetector() const
{
    return m_pGuiding.get();
}

bool CMorvaxApp::ShowPreview(CDataPointDoc& dp, bool open)
{
    const CRunDoc* run = CRunDoc::Of(dp);
    if (!run || !run->m_PreviewVisible || !(dp.m_pPreview || dp.m_CellStored || dp.m_LaserStored)) return false;
    if (!m_pDataPointTemplate) return false;
    auto isPreview = [](CView* view) {
        auto* preview = dynamic_cast<CPreviewView*>(view);
        return preview && preview->IsPreviewMode();
    };
    const std::vector<CView*> own = dp.GetViews();
    bool shown = std::any_of(own.begin(), own.end(), isPreview);
    for (CDocument* doc : m_pDataPointTemplate->GetDocuments()) {
        if (doc == &dp) continue;
        // The old document must outlive the move of its last view; whether it goes is decided after.
        const bool autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = false;
        bool moved = false;
        for (CView* view : doc->GetViews()) {
            if (!isPreview(view)) continue;
            dp.AddView(view);
            moved = true;
        }
        doc->m_bAutoDelete = autoDelete;
        if (!moved) continue;
        shown = true;
        m_pDataPointTemplate->RemoveDocument(doc);
        // A data point of a run stays with its run; one opened by itself closes with its last window.
        auto* oldDataPoint = DynamicDowncast<CDataPointDoc>(doc);
        if (doc->GetViews().empty() && autoDelete && !(oldDataPoint && oldDataPoint->m_pRunDoc)) doc->OnCloseDocument();
    }
    // The first preview opens its window.
    if (!shown && open) shown = CDataPointView::OpenWindow(&dp, true) != nullptr;
    if (!shown) return false;
    // Listed with the data points, so that the next preview finds its window.
    const std::vector<CDocument*> listed = m_pDataPointTemplate->GetDocuments();
    if (std::find(listed.begin(), listed.end(), &dp) == listed.end()) m_pDataPointTemplate->AddDocument(&dp);
    CHint hint(CHint::kNewPreview, 0, 0, 0, 0);
    dp.UpdateAllViews(nullptr, 0, &hint);
    dp.UpdateTitle();
    return true;
}

void CMorvaxApp::CalibrateLaser()
{
    constexpr int kColumns = 6, kRows = 4;
    constexpr int kMaxSteps = 10000;
    if (!GetActiveRunDoc()) return;
    CBeamGuiding* beam = m_pBeamGuiding.get();
    if (!beam || !beam->GetBeamPath() || !m_pAcquisition || beam->GetBeamPath()->GetCount() == 0) return;

    const CPoint half = beam->GetBeamPath()->m_HalfSize;
    const LONG width = 2 * half.x, height = 2 * half.y;
    const LONG stepX = static_cast<LONG>(width * 0.9 / (kColumns - 1));
    const LONG stepY = static_cast<LONG>(height * 0.9 / (kRows - 1));
    const LONG marginX = static_cast<LONG>(width * 0.05), marginY = static_cast<LONG>(height * 0.05);
    int counter = 0;
    for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kRows; ++j) {
            const CBeamPath* held = beam->GetBeamPath();
            if (!held || held->GetCount() == 0) return;
            // The beam control keeps its own copy: the moved focus lives in ours.
            CBeamPath path(*held);
            auto* focus = DynamicDowncast<CBeamStop>(path.GetTail());
            if (!focus) continue;
            ++counter;
            const CPoint position(marginX + i * stepX, marginY + j * stepY);
            focus->m_Position = position;
            beam->SetBeamPath(&path, false);
            OnOnePicture();
            ShowMessagePaneText(Format("(%i/24) x=%i y=%i", counter, position.x, position.y));
            // An acquisition that does not finish in time is given up for the next grid point.
            for (int step = 0; step < kMaxSteps && m_pAcquisition->IsPlaying(); ++step) {
                m_pAcquisition->OnIdle();
                ::WaitMs(1);
            }
        }
    }
}
