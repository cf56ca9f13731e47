/*
 * Drives the detect command on single cell pictures and on whole runs, comparing what it writes
 * with CGuiding::DetectionImage run in the test on the same picture with the same parameters. A
 * single picture, a TGA or an 8-bit BMP, becomes a 1-bit BMP; with m_StopAfterStep = 1 it becomes
 * a 16-bit TGA whose name takes .tga in place of the requested extension. For a run, each data
 * point that has a cell picture gets a ConeNNNN.BMP and the run file records it; stored cone
 * pictures are skipped unless --overwrite is given. Failures end with status 1, bad use with
 * status 2, and neither writes OUT.
 */
#include "cli/RunCli.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// A bright disc on a darker background, 80 × 60.
CImage DiscPicture()
{
    CImage cell(80, 60, true, 16);
    for (UINT y = 0; y < 60; ++y)
        for (UINT x = 0; x < 80; ++x)
            cell.Set16(WORD(x), WORD(y), std::hypot(int(x) - 40, int(y) - 30) < 15 ? 40000 : 10000);
    return cell;
}

// Pixel by pixel on the 16-bit scale, or only black against not black.
::testing::AssertionResult SamePixels(const CImage& a, const CImage& b, bool blackAndWhite = false)
{
    // Sizes are checked first so the pixel loops never read past the smaller picture.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return ::testing::AssertionFailure() << "sizes differ";
    for (UINT y = 0; y < a.Height(); ++y)
        for (UINT x = 0; x < a.Width(); ++x) {
            WORD va = 0, vb = 0;
            a.GetPixel16(WORD(x), WORD(y), va);
            b.GetPixel16(WORD(x), WORD(y), vb);
            // In black-and-white mode only whether each pixel is zero has to agree, as a 1-bit
            // picture read back holds no more than that.
            if (blackAndWhite ? (va == 0) != (vb == 0) : va != vb) return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

TEST(DetectCommand, ACellPictureBecomesItsOneBitDetectionPicture)
{
    TempDir dir;
    const CImage cell = DiscPicture();
    ASSERT_TRUE(cell.WriteTGA(dir / "cell.tga"));
    const std::string params = dir / "P.dat";
    // The same two settings are set on the in-test CGuiding below, so both detections work from
    // the same parameters.
    ASSERT_EQ(RunCli("params set " + params + " guiding.m_EraseSmallerThan7=50 guiding.m_FloodFillOutsideSize=500").status, 0);
    const CliResult r = RunCli("detect " + (dir / "cell.tga") + " " + (dir / "cone.bmp") + " --params " + params);
    ASSERT_EQ(r.status, 0) << r.out;
    // On success the command prints only the path it wrote, followed by a newline.
    EXPECT_EQ(r.out, (dir / "cone.bmp") + "\n");

    CGuiding guiding;
    guiding.m_EraseSmallerThan7 = 50;
    guiding.m_FloodFillOutsideSize = 500;
    const std::unique_ptr<CImage> expected = guiding.DetectionImage(cell, nullptr);
    UINT width = 0, height = 0;
    WORD bits = 0;
    ASSERT_TRUE(CImage::ReadBMPHeader(dir / "cone.bmp", width, height, bits));
    EXPECT_EQ(bits, 1);
    // Starts empty; SamePixels checks sizes, so ReadBMP must give it the file's 80 by 60.
    CImage written(0, 0, true, 1);
    ASSERT_TRUE(written.ReadBMP(dir / "cone.bmp", 0, true));
    EXPECT_TRUE(SamePixels(written, *expected, true));

    // An 8-bit BMP of the same picture gives the same detection.
    CImage eight = cell;
    // The 8-bit copy has to give the same detection as the 16-bit picture: both compare with one
    // expected image.
    eight.ConvertTo8();
    ASSERT_TRUE(eight.WriteBMP(dir / "cell.bmp"));
    ASSERT_EQ(RunCli("detect " + (dir / "cell.bmp") + " " + (dir / "cone8.bmp") + " --params " + params).status, 0);
    CImage written8(0, 0, true, 1);
    ASSERT_TRUE(written8.ReadBMP(dir / "cone8.bmp", 0, true));
    EXPECT_TRUE(SamePixels(written8, *expected, true));
}

TEST(DetectCommand, StoppingAfterStepOneWritesTheSixteenBitEdgeImageAsTga)
{
    TempDir dir;
    const CImage cell = DiscPicture();
    ASSERT_TRUE(cell.WriteTGA(dir / "cell.tga"));
    const std::string params = dir / "P.dat";
    ASSERT_EQ(RunCli("params set " + params + " guiding.m_StopAfterStep=1").status, 0);
    const CliResult r = RunCli("detect " + (dir / "cell.tga") + " " + (dir / "edges.BMP") + " --params " + params);
    ASSERT_EQ(r.status, 0) << r.out;
    // The requested edges.BMP is written as edges.tga, and no BMP is left behind.
    EXPECT_EQ(r.out, (dir / "edges.tga") + "\n");
    EXPECT_FALSE(FileExists(dir / "edges.BMP"));

    CGuiding guiding;
    guiding.m_StopAfterStep = 1;
    CImage written;
    ASSERT_TRUE(written.ReadTGA(dir / "edges.tga"));
    // Full 16-bit comparison here, not black and white, since the edge image keeps its values.
    EXPECT_TRUE(SamePixels(written, *guiding.DetectionImage(cell, nullptr)));
}

TEST(DetectCommand, FailuresAndBadUse)
{
    TempDir dir;
    ASSERT_TRUE(DiscPicture().WriteTGA(dir / "cell.tga"));
    const std::string stopZero = dir / "P.dat";
    // A stop after step 0 leaves nothing to write, and the command fails with status 1.
    ASSERT_EQ(RunCli("params set " + stopZero + " guiding.m_StopAfterStep=0").status, 0);
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"detect " + (dir / "cell.tga") + " " + (dir / "out.bmp") + " --params " + stopZero, 1, "stop after step is 0"},
        {"detect " + (dir / "absent.tga") + " " + (dir / "out.bmp"), 1, "cannot read"},
        {"detect " + (dir / "cell.tga") + " " + (dir / "out.bmp") + " --params " + (dir / "absent.dat"), 1,
         "CMorvaxApp::LoadParameters: " + (dir / "absent.dat") + ": No such file or directory"},
        {"detect " + (dir / "cell.tga") + " " + (dir / "out.png"), 2, "OUT must end in .bmp"},
        {"detect " + (dir / "cell.tga"), 2, "expected CELL and OUT"},
        {"detect " + (dir / "R1.run") + " " + (dir / "out.bmp"), 2, "a run takes no OUT"},
        {"detect " + (dir / "R1.run"), 1, "CRunDoc::OnOpenDocument: " + (dir / "R1.run") + ": No such file or directory"},
        {"detect", 2, "expected"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // None of the failing calls left an output picture behind.
    EXPECT_FALSE(FileExists(dir / "out.bmp"));
}

TEST(DetectCommand, ARunGetsTheConePicturesOfItsDataPointsWithCellPictures)
{
    TempDir dir;
    // The trailing slash matters: file names are appended to this directory directly.
    const CString runDirectory = dir.Directory() + "R01/";
    std::filesystem::create_directories(runDirectory);
    {
        CScriptedHost host;
        CRunDoc run;
        run.m_RunDirectory = runDirectory;
        CAcquisitionParams params;
        params.m_Width = 80;
        params.m_Height = 60;
        params.m_SeparateLaserImage = 0;
        for (int n = 1; n <= 3; ++n) {
            CDataPointDoc* dp = run.m_DataPoints.Store(n, std::make_unique<CDataPointDoc>(params));
            dp->m_Number = WORD(n);
            // Data point 2 has no cell picture, so the command skips it and reports 2 of 3.
            if (n == 2) dp->m_pCell.reset();  // no cell picture: skipped
            else *dp->m_pCell = DiscPicture();
            dp->SaveImages(runDirectory);
            ASSERT_TRUE(dp->Save(runDirectory));
        }
        run.m_DataPointCount = 3;
        // The run file is written through the same Serialize as the application, so the command
        // reads it as a real run.
        ASSERT_TRUE(StoreRecordFile("CRunDoc", "Save", runDirectory + "R1.run", [&run](CArchive& ar) { run.Serialize(ar); }));
    }
    const std::string params = dir / "P.dat";
    ASSERT_EQ(RunCli("params set " + params + " guiding.m_EraseSmallerThan7=50 guiding.m_FloodFillOutsideSize=500").status, 0);
    const CliResult r = RunCli("detect " + runDirectory + "R1.run --params " + params);
    ASSERT_EQ(r.status, 0) << r.out;
    // Only the data points with cell pictures count as new: 1 and 3.
    EXPECT_EQ(r.out, "2 of 3 data points have a new detection picture in " + runDirectory + "\n");
    EXPECT_TRUE(FileExists(runDirectory + "Cone0001.BMP"));
    EXPECT_FALSE(FileExists(runDirectory + "Cone0002.BMP"));
    EXPECT_TRUE(FileExists(runDirectory + "Cone0003.BMP"));

    // The run file now knows the cone pictures.
    CScriptedHost host;
    CRunDoc reread;
    CString reason;
    ASSERT_EQ(LoadRecordFile(runDirectory + "R1.run", [&reread](CArchive& ar) { reread.Serialize(ar); }, reason),
              RecordFileStatus::Loaded)
        << reason;
    CDataPointDoc* dp = nullptr;
    ASSERT_TRUE(reread.GetDataPoint(3, dp));
    EXPECT_TRUE(dp->m_ConeStored);
    EXPECT_EQ(dp->m_ConeBits, 1);
    CImage* cone = dp->GetConeImage();
    ASSERT_TRUE(cone);
    // A corner pixel, far from the disc, is set in the cone picture read back through the run.
    EXPECT_TRUE(cone->GetBit(2, 2));
    ASSERT_TRUE(reread.GetDataPoint(2, dp));
    EXPECT_FALSE(dp->m_ConeStored);

    // Again: the stored cone pictures stay unless --overwrite asks for them.
    std::filesystem::remove(runDirectory + "Cone0001.BMP");
    const CliResult again = RunCli("detect " + runDirectory + "R1.run --params " + params);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.out, "0 of 3 data points have a new detection picture in " + runDirectory +
                             "\n2 skipped: they have a detection picture (--overwrite computes them again)\n");
    EXPECT_FALSE(FileExists(runDirectory + "Cone0001.BMP"));
    // With --overwrite both detections are computed again and the removed file comes back.
    const CliResult overwrite = RunCli("detect " + runDirectory + "R1.run --params " + params + " --overwrite");
    ASSERT_EQ(overwrite.status, 0) << overwrite.out;
    EXPECT_EQ(overwrite.out, "2 of 3 data points have a new detection picture in " + runDirectory + "\n");
    EXPECT_TRUE(FileExists(runDirectory + "Cone0001.BMP"));
}

}  // namespace
