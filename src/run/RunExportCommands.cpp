/*
 * Runs the run window's two export commands. Each one asks the host for a destination, starting
 * from the run directory, and returns quietly if the user cancels. It then hands the run to the
 * TIFF or CSV exporter and reports the outcome in a message box or a file error report.
 */
#include "run/RunExportCommands.h"

#include "framework/Host.h"
#include "run/RunCsvExport.h"
#include "run/RunDoc.h"
#include "run/RunTiffExport.h"

#include <optional>

void ExportRunPicturesAsTiff(CRunDoc& run)
{
    CString folder = run.GetRunDirectory(false);
    if (!AfxGetHost().BrowseForFolder("Export pictures as TIFF", folder)) return;

    TiffExportRequest request;
    request.directory = folder;
    TiffExportResult result;
    {
        // The progress (with Cancel) appears once the export knows how many planes it writes.
        std::optional<CProgress> progress;
        // Step's result goes back to the exporter, which stops and reports cancelled when it is
        // false. The enclosing block destroys the progress window before any message box below
        // appears.
        result = ExportRunAsTiff(run, request, [&progress](int done, int total) {
            if (!progress) progress.emplace("Exporting pictures as TIFF", total);
            return progress->Step(done);
        });
    }
    // Only one message is shown, and an error outranks missing pictures. An empty file list means
    // "nothing stored" only when the user did not cancel, because a cancelled export also returns
    // before any file is committed.
    if (!result.error.empty())
        AfxMessageBox("CRunDoc::ExportTiff: " + result.error, MB_OK | MB_ICONEXCLAMATION);
    else if (!result.missing.empty())
        AfxMessageBox("CRunDoc::ExportTiff: " + MissingPicturesText(result.missing), MB_OK | MB_ICONEXCLAMATION);
    else if (!result.cancelled && result.files.empty())
        AfxMessageBox("The run has no stored pictures to export.", MB_OK | MB_ICONINFORMATION);
}

void ExportRunMeasurementsAsCsv(CRunDoc& run)
{
    CString path = run.GetRunDirectory(false) + "Measurements.csv";
    if (!AfxGetHost().PromptFileName(false, "Export measurements as CSV", "CSV Files (*.csv)|*.csv|All Files (*.*)|*||",
                                     path))
        return;
    std::string reason;
    // The wait cursor lives until the function returns, so it stays up through the write and any
    // error report.
    const CWaitCursor wait;
    if (!ExportMeasurements(run, path, &reason)) AfxReportFileError("CRunDoc", "ExportCsv", path, reason);
}
