// record --count N [--virtual-time] [--test-run DIR] [--devices sim|sim-server|aravis|none] [--camera ID]
//        [--board sim|comedi[:DEVICE]|none]
//        [--params FILE] [--beam on|off] [--sample neuron[:SEED]|FILE]: starts the program without windows,
//        presses Play and lets the idle loop
// record N data points into the active run under the root directory, exactly as the program does;
// prints the run file. With --virtual-time the clock's waits pass at once, so a long recording
// takes moments.

#include "acquisition/Acquisition.h"
#include "app/DeviceSet.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "cli/CliCommand.h"
#include "datapoint/DataPointDoc.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LivingSample.h"
#include "platform/SimulatedScene.h"
#include "run/RunDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t kPollMs = 10;

struct RecordOptions {
    int count = 0;
    bool virtualTime = false;
    std::string testRun;
    CMorvaxApp::Devices devices = CMorvaxApp::Devices::Simulated;
    std::string cameraId;  // the real camera of --devices aravis; empty: the first one
    CDeviceSet::Board board;
    std::string params;
    bool beamOn = false;
    std::shared_ptr<LivingSample> sample;  // under the simulated microscope; the still cell without
};

RecordOptions ParseOptions(const CliArgs& arguments)
{
    CliArgs args = arguments;
    RecordOptions options;
    std::string count, devices, beam, board;
    if (!TakeOption(args, "--count", count)) throw CliUsageError("--count N is required");
    try {
        size_t used = 0;
        options.count = std::stoi(count, &used);
        if (used != count.size() || options.count < 1) throw std::invalid_argument(count);
    } catch (const std::logic_error&) {
        throw CliUsageError("--count takes a whole number of at least 1, not " + count);
    }
    options.virtualTime = TakeFlag(args, "--virtual-time");
    TakeOption(args, "--test-run", options.testRun);
    if (TakeOption(args, "--devices", devices) && !CMorvaxApp::ParseDevices(devices, options.devices)) {
        if (devices == "aravis")
            throw CliUsageError("--devices aravis: this build has no real cameras (libaravis-dev was not "
                                "installed when it was built)");
        throw CliUsageError("--devices takes sim, sim-server" + std::string(CDeviceSet::HasAravis() ? ", aravis" : "") +
                            " or none, not " + devices);
    }
    TakeOption(args, "--camera", options.cameraId);
    std::string boardFailure;
    if (TakeOption(args, "--board", board) && !CDeviceSet::ParseBoard(board, options.board, boardFailure))
        throw CliUsageError("--board: " + boardFailure);
    TakeOption(args, "--params", options.params);
    if (TakeOption(args, "--beam", beam)) {
        if (beam != "on" && beam != "off") throw CliUsageError("--beam takes on or off, not " + beam);
        options.beamOn = beam == "on";
    }
    std::string sample;
    if (TakeOption(args, "--sample", sample)) {
        options.sample = std::make_shared<LivingSample>(LivingSample::StillCell());
        std::string error;
        if (!SampleFromOption(sample, *options.sample, error)) {
            if (sample.rfind("neuron", 0) == 0) throw CliUsageError("--sample: " + error);
            throw CliFailure(error);
        }
    }
    if (!args.empty()) throw CliUsageError("unexpected argument " + args.front());
    return options;
}

// One focus in the middle of the cell picture, placed on the camera as the guiding step places
// the foci it moves, and the beam on.
void SwitchBeamOnWithOneFocus(CMorvaxApp& app)
{
    CDataPointDoc frame;
    frame.m_Params = app.GetAcquisition()->m_Params;
    const CSize size = frame.GetImageSize();
    const CPoint extent = frame.PixelToNm(CPoint(size.cx, size.cy));
    CBeamPath path;
    path.AddStop(new CBeamStop(CPoint(extent.x / 2, extent.y / 2), CPoint(1000, 0),
                               CPoint(app.m_LaserSize.cx, app.m_LaserSize.cy), app.GetBeamStopTemplate()));
    frame.PlaceOnCamera(path);
    CBeamGuiding& beam = *app.GetBeamGuiding();
    beam.SetBeamPath(&path, true);
    beam.SetBeamOn(true);
}

// Sleeps (or, on the virtual clock, moves on) until the next cycle is due: in whole seconds while
// more than one is left, then in short steps, as the program's idle timer does.
void WaitForNextCycle(const CAcquisition& acquisition)
{
    const int64_t left = (acquisition.GetNextCycleTime() - CTime::GetCurrentTime()).GetTotalSeconds();
    WaitMs(left > 1 ? static_cast<uint32_t>(left - 1) * 1000 : kPollMs);
}

// The outcome in one line, for a user rehearsing parameters: when the living sample was under the
// simulated camera, how far the tip of its first neuron grew and where it points (degrees from the
// picture's x axis, positive toward its lower rows).
void PrintSummary(int dataPoints, int64_t seconds, bool sampleSeen)
{
    std::printf("%d data points in %lld s", dataPoints, static_cast<long long>(seconds));
    if (sampleSeen) {
        const LivingSample::Neuron& neuron = CurrentScene().Sample().Neurons().front();
        std::printf(", tip grew %.1f um, tip direction %.1f deg", neuron.grown, neuron.heading * 180 / M_PI);
    }
    std::printf("\n");
}

int Record(const RecordOptions& options)
{
    VirtualClock virtualClock(CurrentClock().Seconds());
    std::unique_ptr<ScopedClock> useVirtualClock;
    if (options.virtualTime) useVirtualClock = std::make_unique<ScopedClock>(virtualClock);

    CMorvaxApp app;
    app.SetDevices(options.devices);
    app.SetCameraId(options.cameraId);
    app.SetBoard(options.board);
    app.m_SaveParametersAtExit = false;
    if (!options.params.empty() && IsDirectory(options.params))
        throw CliFailure("cannot read " + options.params + ": it is a folder, not a parameter file");
    if (!options.params.empty() && !FileExists(options.params))
        throw CliFailure("cannot read " + options.params + ": no such file");
    // The devices are set up with the file's hardware access, pixel size and window: start-up reads it.
    if (!options.params.empty()) {
        if (!app.LoadParameters(options.params))
            throw CliFailure("cannot read " + options.params + ": not a parameter file");
        app.SetParameterFilePath(options.params);
    }
    if (!app.InitInstance()) throw CliFailure("the program did not start");
    CAcquisition& acquisition = *app.GetAcquisition();
    if (!options.testRun.empty()) {
        if (!IsDirectory(options.testRun)) throw CliFailure("cannot read " + options.testRun + ": no such directory");
        acquisition.m_TestRunFolder = options.testRun;
        app.m_TestRun = true;
    }
    if (options.beamOn) SwitchBeamOnWithOneFocus(app);
    const bool simulated = options.devices == CMorvaxApp::Devices::Simulated ||
                           options.devices == CMorvaxApp::Devices::SimulatedServer;
    if (simulated && options.sample) CurrentScene().SetSample(*options.sample);
    if (options.devices != CMorvaxApp::Devices::None && !app.IsFirstInstance())
        std::fprintf(stderr, "morvax-cli record: the devices are turned off: another instance of Morvax holds them\n");
    // Only the camera shows the sample: not a test run, nor the test picture that stands in for it.
    const bool sampleSeen = simulated && options.sample && app.IsHardwareUsed() && !app.m_TestRun &&
                            acquisition.m_CameraKind > CAcquisition::kCameraFailed && !acquisition.m_ForceTestPicture;

    CRunDoc* run = app.GetActiveRunDoc();
    if (!run) throw CliFailure("no active run");
    const int first = run->GetDataPointCount();
    // A cycle may drop its data point (a failed camera call); a run that takes none at all ends it.
    const int maxCycles = 2 * options.count + 10;
    int cycles = 0;
    app.TogglePlay();
    const CTime start = CTime::GetCurrentTime();
    while (run->GetDataPointCount() - first < options.count) {
        if (cycles == maxCycles) throw CliFailure(Format("%d cycles recorded only %d data points", cycles,
                                                         run->GetDataPointCount() - first));
        const CTime due = acquisition.GetNextCycleTime();
        app.OnIdle(0);
        if (acquisition.GetNextCycleTime() != due) ++cycles;
        else WaitForNextCycle(acquisition);
    }
    app.TogglePlay();

    if (!run->Save()) throw CliFailure("cannot write the run file");
    std::printf("%s\n", CRunDoc::GetRunFileName(run->GetRunDirectory(false)).c_str());
    PrintSummary(run->GetDataPointCount() - first, (CTime::GetCurrentTime() - start).GetTotalSeconds(), sampleSeen);
    return 0;
}

int RunRecord(const CliArgs& args)
{
    return Record(ParseOptions(args));
}

std::string RecordDetails()
{
    return "  Records into the active run of today under the root directory of the parameter file\n"
           "  (default $HOME/Morvax/), with the data points' pictures as the store cycle says.\n"
           "  --virtual-time   the clock's waits pass at once (100 cycles of 5 s in moments)\n"
           "  --test-run DIR   pictures from Cell%04i.TGA / Laser%04i.BMP in DIR instead of a camera\n"
           "  --devices        sim (camera library, default), sim-server (camera server), none,\n"
           "                   aravis (real GenICam cameras, in builds with Aravis)\n"
           "  --camera ID      the real camera to use (default: the first found; Fake_1: Aravis's fake)\n"
           "  --board B        the board of beam and light: sim (default), none, or comedi[:DEVICE]\n"
           "                   (a real DAQ board, default /dev/comedi0, in builds with comedi)\n"
           "  --params FILE    the parameter file to record with (default: Params.dat here)\n"
           "  --beam on        one laser focus in the middle of the picture, beam on\n"
           "  --sample S       what the simulated camera sees: neuron (a growing nerve cell),\n"
           "                   neuron:SEED, or a text file of the neuron's parameters (key = value:\n"
           "                   growth_speed, turn_rate, reach, wander, direction_deg, seed, ...);\n"
           "                   without it the still cell\n"
           "  Prints the run file, then a summary: data points, elapsed seconds and, when the simulated\n"
           "  camera saw the --sample, how far its growth cone grew and its final direction.\n";
}

}  // namespace

MORVAX_CLI_COMMAND(record, "record", "--count N [--virtual-time] [--test-run DIR] [--devices sim|sim-server|aravis|none] "
                                     "[--camera ID] [--board sim|comedi[:DEVICE]|none] [--params FILE] [--beam on|off] [--sample neuron[:SEED]|FILE]",
                   "records N data points into the active run as Play does; prints the run file", RunRecord,
                   RecordDetails)
