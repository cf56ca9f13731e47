// morvax-cli export-pictures: the data point view's snapshots of a stored run, drawn without a display.

#include "cli/RunCli.h"
#include "support/TempDir.h"

#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <gtest/gtest.h>

namespace {

class ExportPicturesCommandTest : public ::testing::Test {
protected:
    // A run of two data points with 6 × 4 cell pictures: grey levels 0x40 and 0x80 (high bytes).
    ExportPicturesCommandTest() { WriteRun({1, 2}); }

    // The run R1.run of count data points of which only those listed can be read; window in sensor
    // pixels (binning 2).
    void WriteRun(const std::vector<WORD>& readable, WORD count = 2, CSize window = CSize(12, 8))
    {
        CAcquisitionParams params;
        params.m_Width = window.cx;
        params.m_Height = window.cy;
        params.m_CellBinning = 2;
        params.m_SeparateLaserImage = 0;
        const CString directory = m_Dir.Directory();
        CRunDoc run;
        run.m_RunDirectory = directory;
        for (WORD n : readable) {
            CDataPointDoc* dp = run.m_DataPoints.Store(n, std::make_unique<CDataPointDoc>(params));
            for (WORD y = 0; y < dp->m_pCell->Height(); ++y)
                for (WORD x = 0; x < dp->m_pCell->Width(); ++x) dp->m_pCell->Set16(x, y, static_cast<WORD>(n * 0x4000));
            dp->m_Number = n;
            dp->SaveImages(directory);
        }
        run.m_DataPointCount = count;
        EXPECT_TRUE(StoreRecordFile("CRunDoc", "Save", m_Dir / "R1.run", [&run](CArchive& ar) { run.Serialize(ar); }));
    }

    std::vector<BYTE> Bytes(const std::string& name)
    {
        std::vector<BYTE> bytes;
        ReadWholeFile(m_Dir / ("out/" + name), bytes);
        return bytes;
    }

    TempDir m_Dir;
};

TEST_F(ExportPicturesCommandTest, WritesOneSnapshotPerDataPointShowingThatDataPoint)
{
    const CliResult r = RunCli("export-pictures " + m_Dir / "R1.run " + m_Dir / "out");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "2 pictures written into " + m_Dir / "out/\n");
    struct Case {
        const char* file;
        BYTE level;  // 255 × high byte / 256
    };
    for (const Case& c : {Case{"Morvax0001.BMP", 0x3F}, Case{"Morvax0002.BMP", 0x7F}}) {
        const std::vector<BYTE> bytes = Bytes(c.file);
        ASSERT_EQ(bytes.size(), 54u + 6 * 4 * 4) << c.file;
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[18], 6);   // width
        EXPECT_EQ(bytes[22], 4);   // height
        EXPECT_EQ(bytes[28], 32);  // bits per pixel
        // The first pixel of the bottom row: blue, green, red, 0.
        const std::vector<BYTE> pixel(bytes.begin() + 54, bytes.begin() + 58);
        EXPECT_EQ(pixel, (std::vector<BYTE>{c.level, c.level, c.level, 0})) << c.file;
    }
}

TEST_F(ExportPicturesCommandTest, RangeAndZoom)
{
    const CliResult r = RunCli("export-pictures " + m_Dir / "R1.run " + m_Dir / "out --from 2 --to 2 --zoom -1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(FileExists(m_Dir / "out/Morvax0001.BMP"));
    // Twice the picture: 12 × 8 pixels.
    EXPECT_EQ(Bytes("Morvax0002.BMP").size(), 54u + 12 * 8 * 4);
}

// The whole picture at the zoom used to be drawn whatever its size: zoom -3 of the default window
// wrote a 431 MB file, -7 ended the tool with an allocation failure.
TEST_F(ExportPicturesCommandTest, ASnapshotLargerThanAnyPictureIsRefusedUpFront)
{
    WriteRun({1, 2}, 2, CSize(1590, 1060));
    const CliResult r = RunCli("export-pictures " + m_Dir / "R1.run " + m_Dir / "out --zoom -7");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "morvax-cli export-pictures: --zoom -7 makes snapshots of 101760x67840 pixels, 26334 MB each; at "
                     "most 512 MB are written: choose a smaller zoom\n");
    EXPECT_FALSE(FileExists(m_Dir / "out/Morvax0001.BMP"));
    // One step less is still too large (zoom -4, 411 MB, would be written).
    EXPECT_NE(RunCli("export-pictures " + m_Dir / "R1.run " + m_Dir / "out --zoom -5").out.find("1645 MB each"),
              std::string::npos);
}

TEST_F(ExportPicturesCommandTest, ADataPointThatCannotBeReadIsReportedAndTheOthersAreWritten)
{
    WriteRun({2}, 2);
    const CliResult r = RunCli("export-pictures " + m_Dir / "R1.run " + m_Dir / "out");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Morvax0001.BMP: cannot be written; 1 of 2 pictures are missing"), std::string::npos) << r.out;
    EXPECT_FALSE(FileExists(m_Dir / "out/Morvax0001.BMP"));
    EXPECT_EQ(Bytes("Morvax0002.BMP").size(), 54u + 6 * 4 * 4);
}

TEST_F(ExportPicturesCommandTest, RefusesBadArgumentsAndMissingRuns)
{
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"export-pictures " + m_Dir / "R1.run", 2},
        {"export-pictures " + m_Dir / "R1.run " + m_Dir / "out --zoom 8", 2},
        {"export-pictures " + m_Dir / "R1.run " + m_Dir / "out --from x", 2},
        {"export-pictures " + m_Dir / "none.run " + m_Dir / "out", 1},
        {"export-pictures " + m_Dir / "R1.run " + m_Dir / "out --from 3", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RunCli(c.args).status, c.status) << c.args;
}

}  // namespace
