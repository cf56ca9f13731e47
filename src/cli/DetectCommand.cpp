// detect CELL.(tga|bmp) OUT.bmp [--params FILE]: the detection picture of one cell picture with the
// guiding parameters of FILE (defaults without), as a one-bit BMP, or the 16-bit edge image as a TGA
// when the parameters stop before the threshold step.
// detect RUN.run [--params FILE] [--overwrite]: the detection pictures of every data point of a run,
// written as its cone pictures, as "Calc all detection images" does; data points that have one keep
// it unless --overwrite says otherwise.

#include "app/Morvax.h"
#include "cli/CliCommand.h"
#include "cli/PictureFiles.h"
#include "cli/RecordFiles.h"
#include "framework/ArchiveFile.h"
#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <cstdio>
#include <memory>

namespace {

// A cell picture as the detection takes it: 16 bits per pixel.
CImage ReadCellPicture(const std::string& path)
{
    CImage image = ReadPicture(path);
    if (image.Depth() != 16) image.ConvertTo16();
    return image;
}

int DetectPicture(CGuiding& guiding, const std::string& in, const std::string& out)
{
    if (LowerExtension(out) != ".bmp") throw CliUsageError("OUT must end in .bmp");
    const CImage cell = ReadCellPicture(in);
    const std::unique_ptr<CImage> detection = guiding.DetectionImage(cell, nullptr);
    if (!detection)
        throw CliFailure(Format("stop after step is %d: the parameters ask for no detection", int(guiding.m_StopAfterStep)));
    std::string written = out;
    bool ok = false;
    CString why;
    if (detection->StorageDepth() == 1) {
        detection->ConvertToBinary();
        ok = detection->WriteBMP(out, CRect(), &why);
    } else {
        // The edge image keeps its 16 bits.
        written = out.substr(0, out.size() - 4) + ".tga";
        ok = detection->WriteTGA(written, &why);
    }
    if (!ok) throw CliFailure("cannot write " + written + ": " + why);
    std::printf("%s\n", written.c_str());
    return 0;
}

int DetectRun(CGuiding& guiding, const std::string& path, bool overwrite)
{
    CRunDoc run;
    ReadRecord("CRunDoc", "OnOpenDocument", path, [&run](CArchive& ar) { run.Serialize(ar); });
    int skipped = 0;
    const int written = guiding.DetectAllDataPoints(run, overwrite, skipped);
    // The run file keeps which data points now have a cone picture.
    if (written > 0 && !StoreRecordFile("CRunDoc", "Save", path, [&run](CArchive& ar) { run.Serialize(ar); }))
        throw CliFailure("cannot write " + path);
    std::printf("%d of %d data points have a new detection picture in %s\n", written, int(run.GetDataPointCount()),
                run.GetRunDirectory(false).c_str());
    if (skipped > 0)
        std::printf("%d skipped: they have a detection picture (--overwrite computes them again)\n", skipped);
    return 0;
}

int RunDetect(const CliArgs& arguments)
{
    CliArgs args = arguments;
    std::string params;
    const bool withParams = TakeOption(args, "--params", params);
    const bool overwrite = TakeFlag(args, "--overwrite");
    if (args.empty() || args.size() > 2) throw CliUsageError("expected CELL OUT or RUN.run");
    const bool isRun = LowerExtension(args[0]) == ".run";
    if (isRun != (args.size() == 1)) throw CliUsageError(isRun ? "a run takes no OUT" : "expected CELL and OUT");
    if (overwrite && !isRun) throw CliUsageError("--overwrite is for a run");

    CMorvaxApp app;
    if (withParams) {
        ReadParameters(app, params);
    }
    CGuiding& guiding = *app.GetGuiding();
    return isRun ? DetectRun(guiding, args[0], overwrite) : DetectPicture(guiding, args[0], args[1]);
}

}  // namespace

MORVAX_CLI_COMMAND(detect, "detect", "CELL.(tga|bmp) OUT.bmp [--params FILE] | RUN.run [--params FILE] [--overwrite]",
                   "the detection picture of a cell picture as a one-bit BMP (the 16-bit edge image as OUT.tga when "
                   "stopping after step 1), or the cone pictures of every data point of a run (with --overwrite "
                   "also of those that have one)",
                   &RunDetect)
