// export-path, export-comment: the run's laser path table and comments as text files in its directory.

#include "cli/CliCommand.h"
#include "cli/RunFile.h"

#include <cstdio>
#include <memory>

namespace {

int RunExport(const CliArgs& args, CString (CRunDoc::*exportText)())
{
    if (args.size() != 1) throw CliUsageError("a run file is needed");
    std::unique_ptr<CRunDoc> run = ReadRun(args[0]);
    const CString written = ((*run).*exportText)();
    if (written.empty()) throw CliFailure("the text file could not be written into " + run->m_RunDirectory);
    std::printf("%s\n", written.c_str());
    return 0;
}

int RunExportPath(const CliArgs& args)
{
    return RunExport(args, &CRunDoc::ExportPath);
}

int RunExportComment(const CliArgs& args)
{
    return RunExport(args, &CRunDoc::ExportComment);
}

}  // namespace

MORVAX_CLI_COMMAND(exportPath, "export-path", "RUN.run",
                   "writes the laser path table Path.txt into the run's directory and prints its path",
                   RunExportPath)
MORVAX_CLI_COMMAND(exportComment, "export-comment", "RUN.run",
                   "writes the comments and messages Comment.txt into the run's directory and prints its path",
                   RunExportComment)
