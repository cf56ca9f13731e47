// Writes the seed corpus with the program's own writers: a default and a changed parameter file, a
// camera-sized data point with a laser path and its preview (as recorded: about 17 KB) and a small
// one, a run of five camera-sized data points (about 86 KB), small TGA and BMP pictures, and a
// frame of every camera pixel format. Usage: make_seeds DIRECTORY (the corpus folders are made inside it).

#include "FuzzSupport.h"

#include "app/Morvax.h"
#include "beam/BeamPath.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <cstdio>
#include <memory>

namespace {

CAcquisitionParams SmallParams()
{
    CAcquisitionParams params;
    params.m_Width = 24;
    params.m_Height = 16;
    params.m_CellBinning = 2;
    params.m_SeparateLaserImage = 0;
    return params;
}

// The default window of the camera at binning 1, as the program records it.
CAcquisitionParams CameraParams()
{
    CAcquisitionParams params;
    params.m_CellBinning = 1;
    params.m_SeparateLaserImage = 0;
    return params;
}

std::unique_ptr<CDataPointDoc> DataPoint(int number, bool withPath, const CAcquisitionParams& params = SmallParams(),
                                         int previewShrink = 4)
{
    auto dp = std::make_unique<CDataPointDoc>(params);
    dp->m_Number = static_cast<WORD>(number);
    for (UINT y = 0; y < dp->m_pCell->Height(); ++y)
        for (UINT x = 0; x < dp->m_pCell->Width(); ++x) dp->m_pCell->Set16(WORD(x), WORD(y), WORD(x * 2000 + y * 300));
    dp->m_Comment = "seed";
    dp->m_Messages = "Out of disk space";
    if (withPath) {
        dp->m_pLaserPath = std::make_unique<CBeamPath>();
        auto* focus = new CBeamStop;
        focus->m_Position = CPoint(3000, 2000);
        focus->m_Direction = CPoint(600, 0);
        focus->m_Points = {CPoint(1000, 2000), CPoint(5000, 2500), CPoint(9000, 1000)};
        focus->m_Dwell = 100;
        dp->m_pLaserPath->AddStop(focus);
        dp->m_pLaserPath->AddStop(new CBeamStop);
    }
    dp->CreatePreview(previewShrink);
    return dp;
}

bool Copy(const std::string& from, const std::string& to)
{
    std::vector<uint8_t> bytes;
    return ReadWholeFile(from, bytes) && WriteFileAtomically(to, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    const std::string top = std::string(argv[1]) + "/";
    fuzz::FixedTime time;
    CScriptedHost host;
    MakeDirectory(top);
    for (const char* folder : {"params", "datapoint", "run", "bmp", "tga", "frame"}) MakeDirectory(top + folder);
    bool ok = true;

    {
        CMorvaxApp app;
        ok &= app.SaveParameters(top + "params/default.dat");
        app.m_ImageCacheSize = 7;
        app.m_RootDirectory = "/data/lab/";
        app.GetGuiding()->m_BeamAdvance = -200;
        ok &= app.SaveParameters(top + "params/changed.dat");
    }

    // Records of the size the program writes: camera-sized data points with the default preview shrink.
    const std::string work = fuzz::Directory();
    constexpr int kRunDataPoints = 5;
    for (int n = 1; n <= kRunDataPoints; ++n) ok &= DataPoint(n, n % 2 == 1, CameraParams(), 10)->Save(work);
    ok &= Copy(work + "Data0001.ndp", top + "datapoint/Data0001.ndp");
    CRunDoc run;
    run.m_RunDirectory = work;
    run.m_DataPointCount = kRunDataPoints;
    ok &= StoreRecordFile("CRunDoc", "Save", top + "run/R1.run", [&run](CArchive& ar) { run.Serialize(ar); });
    // And a small one, quick to mutate.
    MakeDirectory(work + "small/");
    ok &= DataPoint(2, false)->Save(work + "small/");
    ok &= Copy(work + "small/Data0002.ndp", top + "datapoint/Data0002.ndp");

    const std::unique_ptr<CDataPointDoc> third = DataPoint(3, false);
    const CImage& cell = *third->m_pCell;
    ok &= cell.WriteTGA(top + "tga/cell.tga");
    // The BMP target takes its first byte as the mode: 0 re-creates an 8-bit picture, 8 + 4 a one-bit one.
    CImage grey(cell);
    grey.ConvertTo8();
    ok &= grey.WriteBMP(work + "grey.bmp");
    CImage binary(cell);
    binary.ConvertTo8();
    for (UINT i = 0; i < binary.PixelCount(); ++i) binary.Buffer8()[i] = binary.Buffer8()[i] > 100 ? 255 : 0;
    binary.SetStorageDepth(1);
    binary.ConvertToBinary();
    ok &= binary.WriteBMP(work + "binary.bmp");
    for (const auto& [name, selector] : {std::pair<const char*, uint8_t>{"grey.bmp", 8}, {"binary.bmp", 4}}) {
        std::vector<uint8_t> bytes;
        ok &= ReadWholeFile(work + name, bytes);
        bytes.insert(bytes.begin(), selector);
        ok &= WriteFileAtomically(top + "bmp/" + name, bytes);
    }
    // Frames: format selector, frame 8 x 4, window (1, 1) 5 x 2, then the frame's bytes.
    for (uint8_t format = 0; format < 7; ++format) {
        std::vector<uint8_t> bytes = {format, 8, 4, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0};
        for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
        ok &= WriteFileAtomically(top + Format("frame/format%u.bin", unsigned(format)), bytes);
    }
    for (const CString& message : host.MessageTexts()) std::fprintf(stderr, "%s\n", message.c_str());
    return ok ? 0 : 1;
}
