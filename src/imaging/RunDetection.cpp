// "Calc all detection images" of CGuiding: the detection picture of every data point of a run,
// computed and written one data point per idle pass, with its progress in the status bar.

#include "app/Morvax.h"
#include "app/Resource.h"
#include "datapoint/DataPointDoc.h"
#include "datapoint/Hint.h"
#include "framework/DocTemplate.h"
#include "framework/Resources.h"
#include "imaging/Guiding.h"
#include "run/RunDoc.h"
#include "ui/MainFrm.h"

#include <algorithm>

namespace {

// Writes the text into the message pane, using the pane's own resource string as the format;
// nothing is shown when the main window is not a CMainFrame.
void ShowStatus(const CString& text)
{
    if (auto* frame = DynamicDowncast<CMainFrame>(AfxGetMainWnd()))
        frame->GetStatusBar().SetPaneTextById(ID_INDICATOR_MESSAGE,
                                              Format(AfxLoadString(ID_INDICATOR_MESSAGE).c_str(), text.c_str()));
}

// True only while the run is among the open documents of the run form template, compared by
// pointer; a closed run is absent, so the job's pointer to it must not be used.
bool IsOpenRun(const CRunDoc* run)
{
    const CMorvaxApp* app = GetMorvaxApp();
    const CDocTemplate* runs = app ? app->GetRunFormTemplate() : nullptr;
    if (!runs) return false;
    const auto& documents = runs->GetDocuments();
    return std::find(documents.begin(), documents.end(), run) != documents.end();
}

}  // namespace

void CGuiding::DetectNextDataPoint(CRunDoc& run)
{
    RunDetection& job = *m_pRunDetection;
    CDataPointDoc* dataPoint = nullptr;
    // The index is used up before detection, so a data point that cannot be fetched or detected is
    // skipped, not retried; next counts points tried, not points written.
    const int n = job.next++;
    if (!run.GetDataPoint(n, dataPoint) || !DetectDataPoint(*dataPoint)) return;
    ++job.written;
    run.SetModifiedFlag();
    CHint hint(CHint::kPicturesChanged, 0, 0, 0, 0);
    dataPoint->UpdateAllViews(nullptr, 0, &hint);
    // Only the most recently used pictures stay in memory.
    run.m_DataPoints.EnforceCacheLimit();
}

void CGuiding::CalcAllDetectionImages(CRunDoc& run)
{
    // Calling again for the run being detected cancels the job; next − 1 is the number tried, e.g.
    // next 4 reports 3 of total.
    if (IsDetecting(run)) {
        ShowStatus(Format("Detection images cancelled after %i of %i", m_pRunDetection->next - 1, m_pRunDetection->total));
        m_pRunDetection.reset();
        return;
    }
    // The job starts at data point 1 with none written; the run start and directory are kept so
    // OnIdle can tell whether the run changed.
    m_pRunDetection.reset(new RunDetection{&run, run.m_RunStart, run.GetRunDirectory(false), 1,
                                           run.GetDataPointCount(), 0});
    ShowStatus(Format("Detection images: 0 of %i", run.GetDataPointCount()));
}

bool CGuiding::IsDetecting(const CRunDoc& run) const
{
    return m_pRunDetection && m_pRunDetection->run == &run;
}

bool CGuiding::OnIdle()
{
    if (!m_pRunDetection) return false;
    RunDetection& job = *m_pRunDetection;
    // The job is dropped without a message when its run was closed or its start or directory
    // changed.
    if (!IsOpenRun(job.run) || job.run->m_RunStart != job.runStart || job.run->GetRunDirectory(false) != job.directory) {
        m_pRunDetection.reset();
        return false;
    }
    if (job.next <= job.total) {
        DetectNextDataPoint(*job.run);
        ShowStatus(Format("Detection images: %i of %i", job.next - 1, job.total));
    }
    // Returning true asks for another idle pass, so one data point is handled per pass.
    if (job.next <= job.total) return true;
    ShowStatus(Format("Detection images: %i written for %i data points", job.written, job.total));
    m_pRunDetection.reset();
    return false;
}

int CGuiding::DetectAllDataPoints(CRunDoc& run)
{
    // Handles every data point at once through a fresh job, replacing any job in progress, and
    // returns how many were written.
    m_pRunDetection.reset(new RunDetection{&run, run.m_RunStart, run.GetRunDirectory(false), 1,
                                           run.GetDataPointCount(), 0});
    while (m_pRunDetection->next <= m_pRunDetection->total) DetectNextDataPoint(run);
    const int written = m_pRunDetection->written;
    m_pRunDetection.reset();
    return written;
}
