#include "run/RunDoc.h"

#include "datapoint/DataPointDoc.h"
#include "datapoint/Hint.h"
#include "datapoint/SystemServices.h"
#include "framework/Archive.h"
#include "framework/ArchiveFile.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "platform/FileSystem.h"
#include "resource/Resource.h"
#include "run/RunExportCommands.h"
#include "run/ViewRoles.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_SERIAL(CRunDoc, CDocument, 1)

bool CRunDoc::s_ActiveRunTaken = false;

namespace {
constexpr uint64_t kMiB = 1048576;
}

CRunDoc::CRunDoc() : m_RunStart(CTime::GetCurrentTime()), m_DataPoints(this), m_LastSave(m_RunStart)
{
    if (!s_ActiveRunTaken) SetActive();

    MapCommand(ID_VIEW_COMMENT, &CRunDoc::OnViewComment, &CRunDoc::OnUpdateViewComment);
    MapCommand(ID_VIEW_MESSAGE, &CRunDoc::OnViewMessage, &CRunDoc::OnUpdateViewMessage);
    MapCommand(ID_VIEW_LASER_PATH, &CRunDoc::OnViewLaserPath, &CRunDoc::OnUpdateAlwaysEnabled);
    MapCommand(ID_EXPORT_LASER_PATH, &CRunDoc::OnExportLaserPath);
    MapCommand(ID_EXPORT_COMMENT, &CRunDoc::OnExportComment);
    MapCommand(ID_PREVIEW, &CRunDoc::OnPreview, &CRunDoc::OnUpdatePreview);
    const auto withDataPoints = [this](CCmdUI* pCmdUI) { pCmdUI->Enable(GetDataPointCount() > 0); };
    MapCommand(ID_EXPORT_TIFF, [this] { ExportRunPicturesAsTiff(*this); }, withDataPoints);
    MapCommand(ID_EXPORT_CSV, [this] { ExportRunMeasurementsAsCsv(*this); }, withDataPoints);
    // The application's detection computes the detection pictures of this run.
    MapCommand(ID_CALC_ALL_DETECTION_IMAGES, &CRunDoc::OnCalcAllDetectionImages, &CRunDoc::OnUpdateCalcAllDetectionImages);
}

CRunDoc::~CRunDoc()
{
    if (m_Active && m_HasData) Save();
    SetInactive();
    m_DataPoints.RemoveAll();
}

CRunDoc* CRunDoc::Of(const CDataPointDoc& dp)
{
    return dynamic_cast<CRunDoc*>(dp.m_pRunDoc);
}

void CRunDoc::SetActive()
{
    m_Active = true;
    s_ActiveRunTaken = true;
}

void CRunDoc::SetInactive()
{
    // The token goes with the active run, so that the next new run takes it.
    if (m_Active) s_ActiveRunTaken = false;
    m_Active = false;
}

bool CRunDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument()) return false;
    UpdateTitle();
    return true;
}

void CRunDoc::SetPathName(const CString& path, bool addToMRU)
{
    CDocument::SetPathName(path, addToMRU);
    UpdateTitle();
}

bool CRunDoc::SaveModified()
{
    return m_Active || CDocument::SaveModified();
}

void CRunDoc::SaveUnasked()
{
    if (!m_Active) return CDocument::SaveUnasked();
    // The active run saves itself into its run directory, as when it closes.
    if (!IsModified() || !m_HasData) return;
    const bool written = Save();
    const CString directory = GetRunDirectory(false);
    ReportUnaskedSave(directory.empty() ? GetTitle() : GetRunFileName(directory), written, "the save failed");
}

void CRunDoc::OnDocumentEvent(DocumentEvent event)
{
    if (event != onAfterOpenDocument) return;
    // The text window opened while the run was read, before the run window showed.
    for (CView* view : GetViews())
        if (DynamicDowncast<CEditView>(view) && view->GetParentFrame()) view->GetParentFrame()->ActivateFrame();
}

CString CRunDoc::GetSaveAsPath()
{
    if (!GetPathName().empty()) return GetPathName();
    const CString directory = GetRunDirectory(false);
    if (!directory.empty()) return GetRunFileName(directory);
    CSystemServices* services = GetSystemServices();
    return services ? services->GetDataPath() : CString();
}

std::vector<CString> CRunDoc::GetMailAttachments() const
{
    std::vector<CString> files{GetPathName()};
    const CString directory = DirectoryOfFile(GetPathName());
    std::vector<DirectoryEntry> entries;
    if (ListDirectory(directory, "*.*", entries))
        for (const DirectoryEntry& entry : entries)
            if (!entry.isDirectory && directory + entry.name != GetPathName()) files.push_back(directory + entry.name);
    return files;
}

void CRunDoc::SetModifiedFlag(bool modified)
{
    const bool changed = modified != IsModified();
    CDocument::SetModifiedFlag(modified);
    if (changed) UpdateTitle();
}

void CRunDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteYesNo(m_PreviewVisible);
        ar << m_RunStart << m_RunNumber << m_RunDirectory << m_StoreCounter << m_DataPointCount;
        m_DataPoints.SerializeDataPoints(ar, m_DataPointCount);
        return;
    }

    SetInactive();
    m_PreviewVisible = ar.ReadYesNo();
    ar >> m_RunStart >> m_RunNumber >> m_RunDirectory >> m_StoreCounter >> m_DataPointCount;
    // The run's files are where the run file is now.
    if (!ar.m_strFileName.empty()) m_RunDirectory = DirectoryOfFile(ar.m_strFileName);
    m_DataPoints.SerializeDataPoints(ar, m_DataPointCount);
    // Data points stored after the last save of a recording that was killed are loaded from their
    // own records.
    if (!ar.m_strFileName.empty())
        m_DataPointCount = static_cast<WORD>(
            std::max<int>(m_DataPointCount, CDataPointMap::HighestStoredNumber(m_RunDirectory)));
    ShowTextWindowWhenAnnotated();
    UpdateTitle();
}

bool CRunDoc::OnOpenDocument(const CString& path)
{
    if (!FileExists(path) && !IsDirectory(path)) {
        DeleteContents();
        if (!OpenFromDataPointRecords(path)) return CDocument::OnOpenDocument(path);  // reports the missing file
        SetModifiedFlag(false);
        return true;
    }
    return CDocument::OnOpenDocument(path);
}

bool CRunDoc::OpenFromDataPointRecords(const CString& runFile)
{
    const CString directory = DirectoryOfFile(runFile);
    const int highest = CDataPointMap::HighestStoredNumber(directory);
    if (highest == 0) return false;
    SetInactive();
    m_RunDirectory = directory;
    m_DataPointCount = static_cast<WORD>(highest);
    m_StoreCounter = 0;
    // "R<number>/": the folder's own name.
    const size_t slash = directory.find_last_of('/', directory.size() >= 2 ? directory.size() - 2 : 0);
    const CString folder = directory.substr(slash == CString::npos ? 0 : slash + 1);
    m_RunNumber = folder.size() > 2 && folder[0] == 'R' ? std::atoi(folder.c_str() + 1) : -1;
    // The run started when its first data point was taken (elapsed time 0).
    for (int n = 1; n <= highest; ++n) {
        CDataPointDoc* dp = nullptr;
        if (!m_DataPoints.GetDataPoint(n, dp)) continue;
        m_RunStart = dp->m_Time + CTimeSpan(-dp->m_Elapsed.GetTotalSeconds());
        break;
    }
    ShowTextWindowWhenAnnotated();
    UpdateTitle();
    return true;
}

void CRunDoc::ShowTextWindowWhenAnnotated()
{
    bool annotated = false;
    for (const auto& entry : m_DataPoints.Items())
        if (!entry.second->m_Comment.empty() || !entry.second->m_Messages.empty()) annotated = true;
    if (annotated) {
        m_MessagesVisible = m_CommentsVisible = true;
        ShowCommentText();
    }
}

CString CRunDoc::GetRunDirectory(bool create)
{
    if (!m_Active || !m_RunDirectory.empty()) return m_RunDirectory;
    CSystemServices* services = GetSystemServices();
    if (!services) return m_RunDirectory;
    CString failure;
    services->CreateRunDirectory(m_RunDirectory, create, m_RunNumber, &failure);
    if (!m_RunDirectory.empty()) {
        m_RunDirectoryFailure.clear();
        m_RunDirectoryFailureShown = false;
    } else if (!failure.empty()) {
        // Every cycle asks again while recording: a message box each time would hold up the
        // acquisition, so the user is told once, and the data points carry the reason.
        m_RunDirectoryFailure = failure;
        if (!m_RunDirectoryFailureShown) AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
        m_RunDirectoryFailureShown = true;
    }
    return m_RunDirectory;
}

CString CRunDoc::GetRunFileName(const CString& directory)
{
    // The character before the trailing slash: the last digit of the run number.
    const char digit = directory.size() >= 2 ? directory[directory.size() - 2] : '0';
    return Format("%sR%c.run", directory.c_str(), digit);
}

void CRunDoc::UpdateTitle()
{
    const CString directory = GetRunDirectory(false);
    if (directory.empty()) {
        SetTitle("Unsaved experimental run");
        return;
    }
    // A run opened from a file in its directory is that file (a moved run's folder name says nothing).
    const CString& opened = GetPathName();
    const CString runFile = !opened.empty() && DirectoryOfFile(opened) == directory ? opened : GetRunFileName(directory);
    SetTitle(runFile + (IsModified() ? "*" : ""));
}

bool CRunDoc::IsSizeLimitReached()
{
    const CString directory = GetRunDirectory(false);
    std::vector<DirectoryEntry> entries;
    if (directory.empty() || !ListDirectory(directory, "*", entries)) return false;
    int64_t mebibytes = 0;
    for (const DirectoryEntry& entry : entries)
        if (!entry.isDirectory) mebibytes += static_cast<int64_t>(entry.size / kMiB);
    return mebibytes >= m_SizeLimit;
}

void CRunDoc::AddDataPoint(std::unique_ptr<CDataPointDoc> dp)
{
    // Data point numbers are WORDs: a full table counts as a full run.
    if (IsSizeLimitReached() || m_DataPointCount == 0xFFFF) {
        AfxMessageBox("Run size limit exceeded");
        return;
    }
    SetModifiedFlag();
    CDataPointDoc* added = dp.get();
    added->m_pRunDoc = this;
    CDataPointDoc* previous = m_DataPoints.Lookup(m_DataPointCount);

    ++m_DataPointCount;
    // The run starts with its first data point, whose elapsed time is therefore 0.
    if (m_DataPointCount == 1) m_RunStart = added->m_Time;
    added->m_Elapsed = added->m_Time - m_RunStart;
    added->m_Number = m_DataPointCount;
    added->m_Active = true;
    // The cache limit waits until its pictures are written: they must not be released before.
    m_DataPoints.Store(m_DataPointCount, std::move(dp));
    added->m_ContrastRegion = m_ContrastRegion;

    if (previous) {
        previous->m_Active = false;
        MoveViews(added, previous, true);
    } else {
        OpenWindowOn(added);
    }
    added->UpdateAllViews(nullptr);

    CSystemServices* services = GetSystemServices();
    const LONG shrink = services ? services->m_PreviewShrink : 10;
    bool written = false;
    if (services && services->m_StoreDataPoints) {
        m_HasData = true;
        const CString directory = GetRunDirectory(true);
        // Without a directory the data point stays in memory, to be written by a later save.
        if (directory.empty() && !m_RunDirectoryFailure.empty()) added->AddMessage(m_RunDirectoryFailure);
        if (!directory.empty()) {
            if (++m_StoreCounter > added->m_Params.m_StoreCycle) {
                m_StoreCounter = 0;
                added->SaveImages(directory);
                written = true;
            }
            added->CreatePreview(shrink);
            added->Save(directory);
            // A killed recording loses nothing: the data points stored after the last save are
            // found by their records when the run is opened, and changes to earlier data points
            // (a laser path, a comment), which only the run file holds, reach it with this cycle.
            if (HasUnsavedDataPointChanges(added)) Save();
        }
    }
    if (!written) added->PrepareImages();
    added->CreatePreview(shrink);
    // Windows opened earlier show the run's new count.
    for (const auto& item : m_DataPoints.Items()) item.second->UpdateTitle();
    UpdateTitle();
    // The run form refreshes its navigation.
    UpdateAllViews(nullptr, kHintDataPointAdded);
    if (m_PreviewVisible && services) services->ShowPreview(*added, true);
    m_DataPoints.EnforceCacheLimit();
}

bool CRunDoc::Save()
{
    const CString directory = GetRunDirectory(true);
    if (directory.empty()) return false;
    // A failed save keeps the run modified and is retried at the next auto save interval.
    m_LastSave = CTime::GetCurrentTime();
    if (!StoreRecordFile("CRunDoc", "Save", GetRunFileName(directory), [this](CArchive& ar) { Serialize(ar); }))
        return false;
    if (CSystemServices* services = GetSystemServices()) services->SaveParameters(directory + "Params.dat");
    // The run file holds every data point's changes now.
    for (const auto& entry : m_DataPoints.Items()) entry.second->SetModifiedFlag(false);
    SetModifiedFlag(false);
    UpdateTitle();
    return true;
}

bool CRunDoc::HasUnsavedDataPointChanges(const CDataPointDoc* newest) const
{
    for (const auto& entry : m_DataPoints.Items())
        if (entry.second.get() != newest && entry.second->IsModified()) return true;
    return false;
}

void CRunDoc::OnIdle()
{
    CTime due;
    if (GetNextAutoSave(due) && due <= CTime::GetCurrentTime()) Save();
}

bool CRunDoc::GetNextAutoSave(CTime& due) const
{
    const CSystemServices* services = GetSystemServices();
    if (!m_Active || !IsModified() || !m_HasData || !services || services->m_AutoSaveInterval <= 0) return false;
    // Whole minutes since the last save.
    due = m_LastSave + CTimeSpan(int64_t{services->m_AutoSaveInterval} * 60);
    return true;
}

void CRunDoc::OpenWindowOn(CDataPointDoc* dp)
{
    CDocTemplate* tmpl = AfxFindDocTemplate(IDR_DATAPOINTTYPE);
    if (!tmpl) return;
    if (CFrameWnd* frame = tmpl->CreateNewFrame(dp, nullptr)) tmpl->InitialUpdateFrame(frame, dp, true);
}

void CRunDoc::OpenDataPointWindow(int n)
{
    CDataPointDoc* dp = nullptr;
    if (n < 1 || n > m_DataPointCount || !m_DataPoints.GetDataPoint(n, dp)) return;
    OpenWindowOn(dp);
    m_CurrentDataPoint = n;
}

void CRunDoc::ShowDataPoint(int n)
{
    if (n < 1 || n > m_DataPointCount) return;
    m_DataPoints.EnforceCacheLimit();
    if (m_CurrentDataPoint == 0) {
        OpenDataPointWindow(n);
        return;
    }
    CDataPointDoc* current = m_DataPoints.Lookup(m_CurrentDataPoint);
    CDataPointDoc* target = nullptr;
    if (!m_DataPoints.GetDataPoint(n, target)) return;
    if (current && MoveViews(target, current, true)) target->UpdateAllViews(nullptr);
    else OpenDataPointWindow(n);
    m_CurrentDataPoint = n;
}

bool CRunDoc::MoveViews(CDataPointDoc* newDp, CDataPointDoc* oldDp, bool onlyOne)
{
    // Preview views stay; a moved view composes the new pictures, and in export mode writes its
    // snapshot "Morvax%04i.BMP".
    bool moved = false;
    for (CView* view : oldDp->GetViews()) {
        auto* dataPointView = dynamic_cast<CRunDataPointView*>(view);
        if (dataPointView && dataPointView->IsPreviewMode()) continue;
        newDp->AddView(view);
        if (dataPointView) dataPointView->DiscardDisplay();
        if (m_PictureExport) WriteSnapshot(view, newDp);
        moved = true;
        if (onlyOne) break;
    }
    if (moved) newDp->UpdateTitle();
    return moved;
}

int CRunDoc::FindDataPointWithPictures(int start, int step)
{
    const int count = m_DataPointCount;
    int direction = step >= 0 ? 1 : -1;
    int candidate = start + step;
    // Every number is met at most twice (once each way) before the search gives up.
    for (int tries = 0; count > 0 && tries <= 2 * count + 1; ++tries) {
        if (candidate < 1) {
            candidate = 1;
            direction = 1;
        } else if (candidate > count) {
            candidate = count;
            direction = -1;
        }
        CDataPointDoc* dp = nullptr;
        if (m_DataPoints.GetDataPoint(candidate, dp) && (dp->HasCellImage() || dp->m_CellStored)) return candidate;
        candidate += direction;
    }
    return start;
}

void CRunDoc::OnPreview()
{
    m_PreviewVisible = !m_PreviewVisible;
    CDataPointDoc* last = m_DataPoints.Lookup(m_DataPointCount);
    CSystemServices* services = GetSystemServices();
    if (m_PreviewVisible && last && services) services->ShowPreview(*last, true);
}

void CRunDoc::OnUpdatePreview(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_PreviewVisible ? 1 : 0);
}

void CRunDoc::OnCalcAllDetectionImages()
{
    const CSystemServices* services = GetSystemServices();
    if (CDataPointDetector* detector = services ? services->GetDetector() : nullptr) detector->CalcAllDetectionImages(*this);
}

void CRunDoc::OnUpdateCalcAllDetectionImages(CCmdUI* pCmdUI)
{
    const CSystemServices* services = GetSystemServices();
    const CDataPointDetector* detector = services ? services->GetDetector() : nullptr;
    pCmdUI->Enable(services != nullptr);
    pCmdUI->SetCheck(detector && detector->IsDetecting(*this) ? 1 : 0);
}
