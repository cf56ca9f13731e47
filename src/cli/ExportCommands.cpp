// export-path, export-comment: the run's laser path table and comments as text files in its directory.
// export-tiff, export-csv: the run's pictures as OME-TIFF stacks (or ImageJ hyperstacks) and its
// measurements as a CSV table.

#include "cli/CliCommand.h"
#include "cli/RecordFiles.h"
#include "framework/ArchiveFile.h"
#include "platform/FileSystem.h"
#include "run/RunCsvExport.h"
#include "run/RunDoc.h"
#include "run/RunTiffExport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

namespace {

// Shared by export-path and export-comment. The member passed in writes one text file into the
// run's directory and returns its path, and an empty path counts as failure.
int RunExport(const CliArgs& args, CString (CRunDoc::*exportText)())
{
    if (args.size() != 1) throw CliUsageError("a run file is needed");
    std::unique_ptr<CRunDoc> run = ReadRun(args[0]);
    // Calls the chosen CRunDoc member through the member-function pointer.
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

// A data point number of --from / --to.
int DataPointNumber(const std::string& option, const std::string& text)
{
    int value = 0;
    // Decimal only. from_chars refuses a leading '+', and the end check refuses trailing text, so
    // "12" gives 12 while "12a", "+5" and "0" are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1)
        throw CliUsageError(option + " takes a data point number (1 or more), not '" + text + "'");
    return value;
}

// Splits a comma list into picture kinds and keeps each kind once, in order of first mention.
// Tracing "cell,laser": the first piece is "cell" and start becomes 5; then find gives npos, which
// is clamped to 10, so the piece is "laser" and start becomes 11, which ends the loop. Because of
// the <= test, an empty list, or a trailing comma, passes "" to PictureKindFromName.
std::vector<PictureKind> PictureKinds(const std::string& list)
{
    std::vector<PictureKind> kinds;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        PictureKind kind;
        if (!PictureKindFromName(name, kind))
            throw CliUsageError("--layers takes cell, laser and detection, not '" + name + "'");
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
        start = comma + 1;
    }
    return kinds;
}

int RunExportTiff(const CliArgs& arguments)
{
    CliArgs args = arguments;
    TiffExportRequest request;
    std::string text;
    // Options are taken out of the copy first, so they may stand anywhere, and only the positional
    // arguments are left for the count check below.
    if (TakeOption(args, "--layers", text)) request.kinds = PictureKinds(text);
    if (TakeOption(args, "--from", text)) request.from = DataPointNumber("--from", text);
    if (TakeOption(args, "--to", text)) request.to = DataPointNumber("--to", text);
    request.imagej = TakeFlag(args, "--imagej");
    if (args.size() != 2) throw CliUsageError("expected RUN.run and OUTDIR");
    // When only one of --from and --to is given, it is compared with the request's default for the
    // other one.
    if (request.from > request.to) throw CliUsageError("--from is after --to");
    std::unique_ptr<CRunDoc> run = ReadRun(args[0]);
    request.directory = args[1];
    const TiffExportResult result = ExportRunAsTiff(*run, request);
    // A hard error stops the command before any path is printed.
    if (!result.error.empty()) throw CliFailure(result.error);
    for (const std::string& file : result.files) std::printf("%s\n", file.c_str());
    // The files hold every picture that could be read; the others are named once.
    if (!result.missing.empty()) {
        // Flushes the paths already printed so they appear before the failure is reported.
        std::fflush(stdout);
        throw CliFailure(MissingPicturesText(result.missing));
    }
    // This is reached only when nothing is missing, so no files means the run has no stored
    // pictures.
    if (result.files.empty()) throw CliFailure("no stored pictures to export in " + args[0]);
    return 0;
}

int RunExportCsv(const CliArgs& args)
{
    if (args.size() != 2) throw CliUsageError("expected RUN.run and OUT.csv");
    std::unique_ptr<CRunDoc> run = ReadRun(args[0]);
    std::string reason;
    // The reason from ExportMeasurements becomes part of the failure message.
    if (!ExportMeasurements(*run, args[1], &reason)) throw CliFailure("cannot write " + args[1] + ": " + reason);
    std::printf("%s\n", args[1].c_str());
    return 0;
}

}  // namespace

MORVAX_CLI_COMMAND(exportPath, "export-path", "RUN.run",
                   "writes the laser path table Path.txt into the run's directory and prints its path",
                   RunExportPath)
MORVAX_CLI_COMMAND(exportComment, "export-comment", "RUN.run",
                   "writes the comments and messages Comment.txt into the run's directory and prints its path",
                   RunExportComment)
MORVAX_CLI_COMMAND(exportTiff, "export-tiff",
                   "RUN.run OUTDIR [--layers cell,laser,detection] [--from N --to M] [--imagej]",
                   "writes the run's pictures as OME-TIFF stacks (Cell, Laser, Detection .ome.tif; with --imagej "
                   "ImageJ hyperstacks .tif: frames, interval, micrometre scale) into OUTDIR and prints their paths",
                   RunExportTiff)
MORVAX_CLI_COMMAND(exportCsv, "export-csv", "RUN.run OUT.csv",
                   "writes the run's measurements, one row per data point, as a CSV table", RunExportCsv)
