// export-pictures: the data point view's snapshots "Morvax%04i.BMP" of a run, drawn off-screen by
// the view's own drawing code, as the program's picture export writes them.

#include "app/Morvax.h"
#include "cli/CliCommand.h"
#include "cli/RecordFiles.h"
#include "datapoint/DataPointDoc.h"
#include "imaging/Image.h"
#include "platform/FileSystem.h"
#include "ui/DataPointView.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int IntegerOption(CliArgs& args, const std::string& name, int fallback, int lo, int hi)
{
    std::string text;
    if (!TakeOption(args, name, text)) return fallback;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || value < lo || value > hi)
        throw CliUsageError(name + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(value);
}

int RunExportPictures(const CliArgs& arguments)
{
    CliArgs args = arguments;
    const int zoom = IntegerOption(args, "--zoom", 0, CDataPointView::kMinZoomLevel, CDataPointView::kMaxZoomLevel);
    const int from = IntegerOption(args, "--from", 1, 1, 0xFFFF);
    const int to = IntegerOption(args, "--to", 0xFFFF, 1, 0xFFFF);
    if (args.size() != 2) throw CliUsageError("expected RUN.run and OUTDIR");

    // The application object carries the settings the view reads (reference picture, preview).
    CMorvaxApp app;
    std::unique_ptr<CRunDoc> run = ReadRun(args[0]);
    std::string outDir = args[1];
    if (!IsDirectory(outDir) && !MakeDirectory(outDir)) throw CliFailure("cannot make the folder " + outDir);
    if (outDir.back() != '/') outDir += '/';
    run->m_ExportDirectory = outDir;

    const int last = std::min(to, static_cast<int>(run->GetDataPointCount()));
    if (from > last) throw CliFailure(Format("the run has no data points from %i to %i", from, to));
    // The window starts on the first data point that can be read; the others are reported missing.
    CDataPointDoc* first = nullptr;
    int shown = from;
    while (shown <= last && !run->GetDataPoint(shown, first)) ++shown;
    if (!first) throw CliFailure(Format("the run has no readable data points from %i to %i", from, last));

    // One data point window, as the program shows it: the whole picture at the zoom.
    CDataPointView view;
    view.m_bAutoDelete = false;
    view.SetZoomLevel(zoom);
    first->AddView(&view);
    view.OnInitialUpdate();
    // A snapshot holds the whole picture at the zoom in 32-bit pixels; one larger than any picture
    // the program makes is refused before anything is drawn or written.
    const CSize total = view.GetTotalSize();
    const uint64_t bytes = 4 * uint64_t(std::max<LONG>(total.cx, 0)) * uint64_t(std::max<LONG>(total.cy, 0));
    if (bytes > CImage::kLargestPictureBytes) {
        first->RemoveView(&view);
        throw CliFailure(Format("--zoom %d makes snapshots of %ldx%ld pixels, %llu MB each; at most %llu MB are "
                                "written: choose a smaller zoom",
                                zoom, long(total.cx), long(total.cy), static_cast<unsigned long long>(bytes >> 20),
                                static_cast<unsigned long long>(CImage::kLargestPictureBytes >> 20)));
    }
    view.MoveWindow(CRect(CPoint(0, 0), total));
    run->m_CurrentDataPoint = shown;
    const int written = run->ExportPictureRange(from, last);
    const int failed = run->GetExportFailureCount();
    if (CDocument* shown = view.GetDocument()) shown->RemoveView(&view);

    std::printf("%d pictures written into %s\n", written, outDir.c_str());
    if (failed > 0) throw CliFailure(Format("%i pictures could not be written", failed));
    return 0;
}

}  // namespace

MORVAX_CLI_COMMAND(exportPictures, "export-pictures", "RUN.run OUTDIR [--from N --to M] [--zoom Z]",
                   "writes what the data point view shows of each data point as OUTDIR/Morvax%04i.BMP (zoom step Z "
                   "from -7 to 7: 2^-Z times the picture size)",
                   &RunExportPictures)
