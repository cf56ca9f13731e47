#pragma once
// An experimental run: its directory on disk, its data points by number (loaded on demand, pictures
// cached by age), the counters that decide which pictures are written, auto save, the size limit,
// and the run's text window with the comment and laser path exports. Exactly one run at a time is
// the active run that receives the new data points.

#include "datapoint/DataPointRun.h"
#include "framework/Document.h"
#include "framework/Geometry.h"
#include "framework/Time.h"
#include "run/DataPointMap.h"

#include <functional>
#include <memory>

class CDataPointDoc;
class CEditView;

class CRunDoc : public CDocument, public CDataPointRun {
    DECLARE_SERIAL(CRunDoc)
public:
    // Hint of the run's own updates: the run grew, the run form refreshes its navigation.
    static constexpr LPARAM kHintDataPointAdded = 1;
    static constexpr LONG kDefaultSizeLimit = 2000;  // MiB

    // Active when no other run is.
    CRunDoc();
    // An active run with data is saved; then every data point is destroyed with its windows.
    ~CRunDoc() override;

    // The run record. Reading makes the run inactive, takes the directory of the file being read as
    // the run directory (a moved run finds its files), counts the data point records stored there
    // after the run file was written (a recording that ended without its last save) and shows the
    // text window when a data point has a comment or messages.
    void Serialize(CArchive& ar) override;
    // A run whose file is missing (a recording killed before it was written) opens from the data
    // point records of its folder.
    bool OnOpenDocument(const CString& path) override;
    // That opening from the folder of runFile; false when the folder holds no data point record.
    bool OpenFromDataPointRecords(const CString& runFile);
    bool OnNewDocument() override;
    // Keeps the run's own title.
    void SetPathName(const CString& path, bool addToMRU = true) override;
    // The active run is not asked about: it saves itself into its directory when it closes.
    bool SaveModified() override;
    void SaveUnasked() override;
    // A run opened from a file with comments or messages shows its text window above the run window.
    void OnDocumentEvent(DocumentEvent event) override;
    // Save As offers the run file in the run directory, else the data directory of the tree.
    CString GetSaveAsPath() override;
    // "Send..." attaches the run file and every file of its folder (data points, pictures, exports).
    std::vector<CString> GetMailAttachments() const override;
    // The title's "*" follows the modified mark.
    void SetModifiedFlag(bool modified = true) override;

    // The run of a data point that belongs to a run (null for a data point opened by itself).
    static CRunDoc* Of(const CDataPointDoc& dp);

    bool IsActive() const { return m_Active; }
    void SetActive();

    // The run directory; an active run without one has it found (or, with create, made) in the
    // directory tree of the day. Empty when there is none. A directory that cannot be made is
    // reported once until it can (the data points recorded meanwhile carry the reason).
    CString GetRunDirectory(bool create) override;
    // "R<last digit of the run number>.run" in directory.
    static CString GetRunFileName(const CString& directory);
    int GetDataPointCount() const override { return m_DataPointCount; }
    CTime GetRunStart() const override { return m_RunStart; }

    // Appends a data point of the acquisition (the run owns it): numbers it, writes its files when
    // storing is on, and moves the data point windows to it.
    void AddDataPoint(std::unique_ptr<CDataPointDoc> dp);
    // Writes the run file and a copy of the parameter file; false when nothing was written.
    bool Save();
    // Auto save of the active run.
    void OnIdle();
    // The second at which the auto save is next due; false when there is nothing to save.
    bool GetNextAutoSave(CTime& due) const;
    void UpdateTitle();
    // The files of the run directory, each counted in whole MiB, reach the size limit.
    bool IsSizeLimitReached();

    // Navigation.
    bool GetDataPoint(int n, CDataPointDoc*& dp) override { return m_DataPoints.GetDataPoint(n, dp); }
    void ShowDataPoint(int n);
    void OpenDataPointWindow(int n);
    // Moves the windows of oldDp to newDp (with onlyOne the first only); whether one moved.
    bool MoveViews(CDataPointDoc* newDp, CDataPointDoc* oldDp, bool onlyOne);
    // The next data point from start in the direction of step that has a cell picture, turning round
    // at both ends; start when none has one.
    int FindDataPointWithPictures(int start, int step);

    // Picture export (RunPictureExport.cpp): the "Picture Export Parameters" dialog for data point
    // number, or for the whole run with 0.
    void ExportPictures(int number);
    // Shows data points start..stop in turn; every data point window that shows one writes its
    // snapshot "Morvax%04i.BMP" into the run directory; progress(i) after each. Files that cannot
    // be written are reported once, at the end. The number of files written.
    int ExportPictureRange(int start, int stop, const std::function<void(int)>& progress = {});
    CString GetPictureExportFileName(int number);
    // Snapshots of the last export that could not be written.
    int GetExportFailureCount() const { return m_ExportFailed; }

    // The run's text window (opened when it has none) and what it shows.
    CEditView* GetTextView();
    CString BuildCommentText(bool comments, bool messages) const;
    // The laser path table, whole or line by line as it is made.
    using TextSink = std::function<void(const CString&)>;
    CString BuildPathTable() const;
    void WritePathTable(const TextSink& write) const;
    // A table larger than this is refused: a damaged path can claim 32767 foci while holding none.
    static constexpr uint64_t kMaxPathTableBytes = uint64_t(256) << 20;
    // False, with the refusal naming the run and the foci its paths claim, when the table would be
    // larger than kMaxPathTableBytes.
    bool PathTableFits(const char* operation, CString& refusal) const;
    // Show the comments / messages of the data points (a data point changed them).
    void ShowComments() override;
    void ShowMessages() override;
    // Write "Path.txt" / "Comment.txt" into the run directory; the file written, or empty.
    CString ExportPath();
    CString ExportComment();

    // A data point of the map is being destroyed.
    void OnDataPointDestroyed(CDataPointDoc* dp) override { m_DataPoints.Remove(dp); }

    // Stored in the run record, in record order.
    bool m_PreviewVisible = true;
    CTime m_RunStart;
    LONG m_RunNumber = -1;      // -1: not fixed
    CString m_RunDirectory;     // with trailing slash
    WORD m_StoreCounter = 0;    // data points since the last one whose pictures were written
    WORD m_DataPointCount = 0;  // data points are numbered 1..count
    CDataPointMap m_DataPoints;

    // Not stored.
    bool m_HasData = false;     // something to save at close
    CTime m_LastSave;
    int m_CurrentDataPoint = 0; // shown in the run's data point window; 0 = none
    bool m_MessagesVisible = true;
    bool m_CommentsVisible = true;
    LONG m_PictureExport = 0;   // the picture export dialog is open: moved windows write snapshots
    LONG m_ExportCell = 1;
    LONG m_ExportLaser = 0;
    LONG m_ExportDetection = 0;
    LONG m_ExportStart = 1;
    LONG m_ExportStop = 1;
    CRect m_ExportRegion;
    CString m_ExportDirectory;  // where snapshots go, with trailing slash; empty: the run directory
    CRect m_DetectionRegion;    // picture pixels, copied into every new data point
    CRect m_ContrastRegion;
    LONG m_SizeLimit = kDefaultSizeLimit;

private:
    // Why the run directory could not be made (empty once it is there), and whether the user was told.
    CString m_RunDirectoryFailure;
    bool m_RunDirectoryFailureShown = false;

    void SetInactive();
    void OpenWindowOn(CDataPointDoc* dp);
    // Whether a data point other than the newest one has changes that are not on disk.
    bool HasUnsavedDataPointChanges(const CDataPointDoc* newest) const;
    void ShowTextWindowWhenAnnotated();
    // Writes the text made by writeText into name in the run directory, as a whole; the file, or empty.
    CString WriteTextFile(const char* operation, const char* name, const std::function<void(const TextSink&)>& writeText);
    // The largest focus number the laser paths claim.
    int PathTableFoci() const;
    void ShowCommentText();
    // Replaces the text window's text by the one built (after the flags are settled).
    void ShowText(const std::function<CString()>& buildText);

    void OnViewComment();
    void OnUpdateViewComment(CCmdUI* pCmdUI);
    void OnViewMessage();
    void OnUpdateViewMessage(CCmdUI* pCmdUI);
    void OnViewLaserPath();
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    void OnExportLaserPath();
    void OnExportComment();
    void OnPreview();
    void OnUpdatePreview(CCmdUI* pCmdUI);
    void OnCalcAllDetectionImages();
    void OnUpdateCalcAllDetectionImages(CCmdUI* pCmdUI);

    // Writes the snapshot of a data point window that now shows dp (export mode).
    void WriteSnapshot(CView* view, CDataPointDoc* dp);
    void NoteMissingSnapshot(const CString& file);
    int m_ExportWritten = 0;    // snapshots of the export under way
    int m_ExportFailed = 0;
    CString m_ExportFirstFailure;

    bool m_Active = false;
    // The process-wide active-run token.
    static bool s_ActiveRunTaken;
};
