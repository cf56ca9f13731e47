/*
 * Reads record files named on the command line as the program opens them, turning any load that
 * does not end as Loaded into one CliFailure. ReadRun first rebuilds a run whose run file is
 * missing from its data point records, and otherwise reads the run file through ReadRecord.
 */
#include "cli/RecordFiles.h"

#include "app/Morvax.h"
#include "cli/CliCommand.h"
#include "framework/ArchiveFile.h"
#include "framework/Host.h"
#include "platform/FileSystem.h"

void ReadRecord(const char* className, const char* operation, const std::string& path,
                const std::function<void(CArchive&)>& read)
{
    CString reason;
    // Any status other than Loaded becomes a failure whose text FileErrorText builds from the
    // class, operation, path and reason.
    if (LoadRecordFile(path, read, reason) != RecordFileStatus::Loaded)
        throw CliFailure(FileErrorText(className, operation, path, reason));
}

void ReadParameters(CMorvaxApp& app, const std::string& path)
{
    CString failure;
    if (!app.LoadParameters(path, &failure)) throw CliFailure(failure);
}

std::unique_ptr<CRunDoc> ReadRun(const std::string& path)
{
    auto run = std::make_unique<CRunDoc>();
    // A recording killed before its run file was written: the run opens from its data point records.
    if (!FileExists(path) && run->OpenFromDataPointRecords(path)) return run;
    ReadRecord("CRunDoc", "OnOpenDocument", path, [&run](CArchive& ar) { run->Serialize(ar); });
    return run;
}
