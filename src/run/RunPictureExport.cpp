// Picture export of a run: the data point windows step through the chosen data points and each
// writes what it shows into "Morvax%04i.BMP" in the run directory.

#include "datapoint/DataPointDoc.h"
#include "datapoint/PictureExportDlg.h"
#include "framework/Host.h"
#include "framework/View.h"
#include "run/RunDoc.h"
#include "run/ViewRoles.h"

CString CRunDoc::GetPictureExportFileName(int number)
{
    const CString directory = m_ExportDirectory.empty() ? GetRunDirectory(true) : m_ExportDirectory;
    return Format("%sMorvax%04i.BMP", directory.c_str(), number);
}

void CRunDoc::WriteSnapshot(CView* view, CDataPointDoc* dp)
{
    auto* dataPointView = dynamic_cast<CRunDataPointView*>(view);
    if (!dataPointView || !dp) return;
    const CString file = GetPictureExportFileName(dp->m_Number);
    if (dataPointView->WriteSnapshot(file)) {
        ++m_ExportWritten;
        return;
    }
    NoteMissingSnapshot(file);
}

void CRunDoc::NoteMissingSnapshot(const CString& file)
{
    if (m_ExportFailed++ == 0) m_ExportFirstFailure = file;
}

int CRunDoc::ExportPictureRange(int start, int stop, const std::function<void(int)>& progress)
{
    m_ExportWritten = m_ExportFailed = 0;
    m_ExportFirstFailure.clear();
    m_PictureExport = 1;
    for (int i = start; i <= stop; ++i) {
        const int before = m_ExportWritten + m_ExportFailed;
        ShowDataPoint(i);
        // A window opened on the data point (none was there to move) writes its snapshot too; a
        // data point that cannot be read leaves its picture missing.
        CDataPointDoc* dp = m_DataPoints.Lookup(i);
        if (!dp) {
            NoteMissingSnapshot(GetPictureExportFileName(i));
        } else if (m_ExportWritten + m_ExportFailed == before) {
            for (CView* view : dp->GetViews()) {
                const auto* dataPointView = dynamic_cast<const CRunDataPointView*>(view);
                if (dataPointView && !dataPointView->IsPreviewMode()) {
                    WriteSnapshot(view, dp);
                    break;
                }
            }
        }
        if (progress) progress(i);
    }
    m_PictureExport = 0;
    // The export goes on past a file that cannot be written; the user learns once what is missing.
    if (m_ExportFailed > 0)
        AfxReportFileError("CRunDoc", "ExportPictures", m_ExportFirstFailure,
                           Format("cannot be written; %i of %i pictures are missing", m_ExportFailed,
                                  m_ExportFailed + m_ExportWritten));
    return m_ExportWritten;
}

void CRunDoc::ExportPictures(int number)
{
    const int count = GetDataPointCount();
    if (count == 0) return;  // nothing to export
    CPictureExportDlg dlg(count, [this](int start, int stop, const std::function<void(int)>& progress) {
        ExportPictureRange(start, stop, progress);
    });
    dlg.m_Cell = m_ExportCell;
    dlg.m_Laser = m_ExportLaser;
    dlg.m_Detection = m_ExportDetection;
    dlg.m_Region = m_ExportRegion;
    dlg.m_StartPicture = number == 0 ? 1 : number;
    dlg.m_StopPicture = number == 0 ? count : number;
    m_PictureExport = 1;
    const int result = dlg.DoModal();
    m_PictureExport = 0;
    if (result != IDOK) return;
    m_ExportCell = dlg.m_Cell;
    m_ExportLaser = dlg.m_Laser;
    m_ExportDetection = dlg.m_Detection;
    m_ExportRegion = dlg.m_Region;
    m_ExportStart = dlg.m_StartPicture;
    m_ExportStop = dlg.m_StopPicture;
}
