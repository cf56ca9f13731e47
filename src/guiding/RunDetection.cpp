// "Calc all detection images" of CGuiding: the detection picture of every data point of a run,
// computed and written one data point per idle pass, with its progress in the status bar.

#include "datapoint/DataPointDoc.h"
#include "datapoint/DataPointRun.h"
#include "datapoint/Hint.h"
#include "framework/DocTemplate.h"
#include "framework/Host.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "guiding/Guiding.h"
#include "resource/MessagePane.h"
#include "resource/Resource.h"

#include <algorithm>

namespace {

bool IsOpenRun(const CDataPointRun* run)
{
    const CDocTemplate* runs = AfxFindDocTemplate(IDR_RUNFORTYPE);
    if (!runs) return false;
    // Only the open documents are looked at: a closed run is no object any more.
    const auto& documents = runs->GetDocuments();
    return std::any_of(documents.begin(), documents.end(),
                       [run](CDocument* doc) { return dynamic_cast<const CDataPointRun*>(doc) == run; });
}

}  // namespace

// Performs one pass of a run's detection job. It handles data point number next and advances next
// even when that data point cannot be fetched, so a missing one counts as neither written nor
// skipped.
void CGuiding::DetectNextDataPoint(CDataPointRun& run)
{
    RunDetection& job = *m_pRunDetection;
    CDataPointDoc* dataPoint = nullptr;
    if (!run.GetDataPoint(job.next++, dataPoint)) return;
    // Without overwrite, a data point that already has a stored detection picture is only counted
    // as skipped.
    if (dataPoint->m_ConeStored && !job.overwrite) {
        ++job.skipped;
        return;
    }
    // Pictures read for the detection leave memory again; those held before stay.
    const bool held = dataPoint->HasCellImage();
    if (DetectDataPoint(*dataPoint)) {
        ++job.written;
        run.SetModifiedFlag();
        CHint hint(CHint::kPicturesChanged, 0, 0, 0, 0);
        dataPoint->UpdateAllViews(nullptr, 0, &hint);
    }
    // Images are released only if they were not held before and the cell picture is stored, so
    // they can be read again later.
    if (!held && dataPoint->m_CellStored) dataPoint->ReleaseImages();
}

// Calling this for the run that is already detecting cancels the job. In the message, next − 1 is
// the number of data points already handled.
void CGuiding::CalcAllDetectionImages(CDataPointRun& run)
{
    if (IsDetecting(run)) {
        ShowInMessagePane(Format("Detection images cancelled after %i of %i", m_pRunDetection->next - 1, m_pRunDetection->total));
        m_pRunDetection.reset();
        return;
    }
    bool overwrite = true;
    // The question is asked only when some detection pictures exist. Any answer other than Yes or
    // No starts nothing.
    if (const int stored = CountStoredDetections(run); stored > 0) {
        const CString question = Format("%i of %i data points already have a detection picture.\n"
                                        "Compute them again?\n\nYes: all data points, No: only those without one",
                                        stored, run.GetDataPointCount());
        switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: break;
        case IDNO: overwrite = false; break;
        default: return;
        }
    }
    // The job starts at data point 1 and is then driven by OnIdle, one data point per pass.
    m_pRunDetection.reset(new RunDetection{&run, run.GetRunStart(), 1, run.GetDataPointCount(), overwrite});
    ShowInMessagePane(Format("Detection images: 0 of %i", run.GetDataPointCount()));
}

// Counts the data points from 1 to the data point count that can be fetched and have a stored
// detection picture.
int CGuiding::CountStoredDetections(CDataPointRun& run)
{
    int stored = 0;
    for (int n = 1; n <= run.GetDataPointCount(); ++n) {
        CDataPointDoc* dataPoint = nullptr;
        if (run.GetDataPoint(n, dataPoint) && dataPoint->m_ConeStored) ++stored;
    }
    return stored;
}

// Comparing the run start as well means the job no longer matches once the same run object has a
// different start.
bool CGuiding::IsDetecting(const CDataPointRun& run) const
{
    return m_pRunDetection && m_pRunDetection->run == &run && m_pRunDetection->runStart == run.GetRunStart();
}

// Returns true while data points remain, so that another idle pass follows. For example, with
// total 5, the third pass leaves next at 4 and shows "3 of 5". The pass that handles the last data
// point shows the summary and returns false.
bool CGuiding::OnIdle()
{
    if (!m_pRunDetection) return false;
    RunDetection& job = *m_pRunDetection;
    // The job is dropped silently if its run was closed or its start changed.
    if (!IsOpenRun(job.run) || !IsDetecting(*job.run)) {
        m_pRunDetection.reset();
        return false;
    }
    if (job.next <= job.total) {
        DetectNextDataPoint(*job.run);
        ShowInMessagePane(Format("Detection images: %i of %i", job.next - 1, job.total));
    }
    if (job.next <= job.total) return true;
    CString done = Format("Detection images: %i written for %i data points", job.written, job.total);
    if (job.skipped > 0) done += Format(", %i kept", job.skipped);
    ShowInMessagePane(done);
    m_pRunDetection.reset();
    return false;
}

// Runs the whole job at once, replacing any job in progress. It ends with no job held and returns
// the written count, with the skipped count passed out through skipped.
int CGuiding::DetectAllDataPoints(CDataPointRun& run, bool overwrite, int& skipped)
{
    m_pRunDetection.reset(new RunDetection{&run, run.GetRunStart(), 1, run.GetDataPointCount(), overwrite});
    while (m_pRunDetection->next <= m_pRunDetection->total) DetectNextDataPoint(run);
    const int written = m_pRunDetection->written;
    skipped = m_pRunDetection->skipped;
    m_pRunDetection.reset();
    return written;
}
