/*
 * Reads a run file into a new CRunDoc through its Serialize, failing with a "cannot read"
 * CliFailure when the file is absent or its load does not end as Loaded.
 */
#include "cli/RunFile.h"

#include "cli/CliCommand.h"
#include "framework/ArchiveFile.h"
#include "platform/FileSystem.h"

std::unique_ptr<CRunDoc> ReadRun(const std::string& path)
{
    if (!FileExists(path)) throw CliFailure("cannot read " + path + ": no such file");
    auto run = std::make_unique<CRunDoc>();
    CString reason;
    if (LoadRecordFile(path, [&run](CArchive& ar) { run->Serialize(ar); }, reason) != RecordFileStatus::Loaded)
        throw CliFailure("cannot read " + path + ": " + reason);
    return run;
}
