// waveform: the board buffer the program builds for a data point's laser path.

#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "cli/CliCommand.h"
#include "cli/RecordFiles.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace {

// Takes --csv and --params out first, so the two arguments left must be the data point file and
// then the output file; any other count is a usage error, which main turns into exit code 2.
int RunWaveform(const CliArgs& arguments)
{
    CliArgs args = arguments;
    const bool csv = TakeFlag(args, "--csv");
    std::string paramsFile;
    const bool withParams = TakeOption(args, "--params", paramsFile);
    if (args.size() != 2) throw CliUsageError("a data point file and an output file are needed");
    const std::string& dataFile = args[0];
    const std::string& outFile = args[1];

    // A resting focus waits at the fixpoint; here time need not pass for it.
    VirtualClock clock;
    ScopedClock useClock(clock);

    CDataPointDoc doc;
    ReadRecord("CDataPointDoc", "OnOpenDocument", dataFile, [&doc](CArchive& ar) { doc.Serialize(ar); });
    if (!doc.m_pLaserPath) throw CliFailure(dataFile + " has no laser path");

    CMorvaxApp app;
    // A parameter file given with --params is loaded only after the subsystem objects exist;
    // without it the beam guiding works with whatever the app holds after CreateSubsystemObjects.
    app.CreateSubsystemObjects();
    if (withParams) {
        ReadParameters(app, paramsFile);
    }
    CBeamGuiding& beam = *app.GetBeamGuiding();
    // The path stays owned by doc, which lives until the function returns, so it outlasts the
    // samples read from the beam guiding here.
    beam.SetBeamPath(doc.m_pLaserPath.get(), true);
    const std::vector<int16_t>& samples = beam.GetSamples();

    std::vector<uint8_t> bytes;
    if (csv) {
        std::string text;
        // Samples are interleaved frames of kChannels codes, and a trailing partial frame is
        // skipped; each line prints four codes, so the frame 10, -5, 0, 200 becomes "10,-5,0,200".
        for (size_t i = 0; i + CBeamGuiding::kChannels <= samples.size(); i += CBeamGuiding::kChannels)
            text += Format("%d,%d,%d,%d\n", samples[i], samples[i + 1], samples[i + 2], samples[i + 3]);
        bytes.assign(text.begin(), text.end());
    } else {
        for (int16_t code : samples) {
            // The binary form is little-endian: the code -2 is 0xFFFE as unsigned, written as the
            // byte 0xFE and then 0xFF.
            const uint16_t u = static_cast<uint16_t>(code);
            bytes.push_back(static_cast<uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    std::string writeReason;
    // The whole buffer is built before anything is written, and a failed write reports the reason
    // WriteFileAtomically gives.
    if (!WriteFileAtomically(outFile, bytes, &writeReason)) throw CliFailure("cannot write " + outFile + ": " + writeReason);
    return 0;
}

}  // namespace

MORVAX_CLI_COMMAND(waveform, "waveform", "DATA.ndp OUT.bin [--params FILE] [--csv]",
                   "writes the board buffer built for the data point's laser path: little-endian 16-bit codes, "
                   "frames DAC0..DAC3 (--csv: one frame per line)",
                   RunWaveform)
