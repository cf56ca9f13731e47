// morvax-cli export-tiff and export-csv run as a program on a stored run, and their files read back
// with the readers analysts use (Python's tifffile and csv) where those are installed.

#include "cli/RunCli.h"
#include "support/PictureRun.h"
#include "support/TempDir.h"

#include "framework/ArchiveFile.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A Python with tifffile and numpy, or empty.
std::string PythonWithTifffile()
{
    // Tries the fixed path first, then the one found on PATH; std::system returns 0 only when the
    // import succeeds, and all output is discarded.
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(python) + " -c 'import tifffile, numpy' >/dev/null 2>&1").c_str()) == 0)
            return python;
    // An empty result makes the read-back tests skip rather than fail.
    return {};
}

// Checks the analysts' readers make; prints "ok" when all hold.
const char kReadBack[] = R"(import csv, sys, xml.etree.ElementTree as ET
import tifffile
stack, table, detection = sys.argv[1], sys.argv[2], sys.argv[3]
with tifffile.TiffFile(stack) as tif:
    assert tif.is_ome, 'not an OME-TIFF'
    pixels = tif.series[0].asarray()
    assert pixels.shape == (2, 4, 6), pixels.shape
    assert int(pixels[0, 3, 5]) == 0x1305 and int(pixels[1, 2, 4]) == 0x3204, pixels
    ome = ET.fromstring(tif.ome_metadata)
with tifffile.TiffFile(detection) as tif:
    bits = tif.series[0].asarray()
    assert bits.shape == (2, 4, 6), bits.shape
    assert [(int(y), int(x)) for _, y, x in zip(*bits.nonzero())] == [(0, 0), (1, 5)] * 2, bits
ns = {'ome': 'http://www.openmicroscopy.org/Schemas/OME/2016-06'}
image = ome.find('ome:Image/ome:Pixels', ns)
assert float(image.get('PhysicalSizeX')) == 0.554 and float(image.get('PhysicalSizeY')) == 0.554, image.attrib
assert [float(p.get('DeltaT')) for p in image.findall('ome:Plane', ns)] == [0.0, 10.0]
with open(table, newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f))
assert [r['number'] for r in rows] == ['1', '2', '3'], rows
assert [r['cell_picture'] for r in rows] == ['1', '0', '1'], rows
assert rows[2]['comment'] == 'said "grow", then\r\nstopped', repr(rows[2]['comment'])
print('ok')
)";

// A run whose data point 3 has a cell picture of another size than its parameters say and no laser
// picture file; then the ImageJ stack of the cell pictures as they were.
const char kReadBackOtherSizeMissingAndImageJ[] = R"(import sys
import tifffile
out, imagej = sys.argv[1], sys.argv[2]
with tifffile.TiffFile(out + '/Cell.ome.tif') as tif:
    assert tif.is_ome and tif.series[0].asarray().shape == (4, 6), tif.series[0].shape
with tifffile.TiffFile(out + '/Cell_5x3.ome.tif') as tif:
    assert tif.is_ome, 'not an OME-TIFF'
    pixels = tif.series[0].asarray()
    assert pixels.shape == (3, 5) and int(pixels[2, 4]) == 0x4242, pixels
    assert 'DataPoint3' in tif.ome_metadata
with tifffile.TiffFile(out + '/Laser.ome.tif') as tif:
    assert len(tif.pages) == 1, len(tif.pages)
with tifffile.TiffFile(imagej + '/Cell.tif') as tif:
    assert tif.is_imagej and not tif.is_ome, 'not an ImageJ file'
    meta = tif.imagej_metadata
    assert meta['frames'] == 2 and meta['finterval'] == 10 and meta['unit'] == 'micron', meta
    series = tif.series[0]
    assert series.axes == 'TYX' and series.shape == (2, 4, 6), (series.axes, series.shape)
    pixels = series.asarray()
    assert int(pixels[0, 3, 5]) == 0x1305 and int(pixels[1, 2, 4]) == 0x3204, pixels
    numerator, denominator = tif.pages[0].tags['XResolution'].value
    assert abs(numerator / denominator - 1 / 0.554) < 1e-4, (numerator, denominator)
print('ok')
)";

// Runs a Python script with arguments: its exit status and output.
CliResult RunPython(const std::string& python, const std::string& script, const std::string& arguments)
{
    // Folds stderr into stdout so that a failing assert's traceback appears in the test's failure
    // message.
    FILE* pipe = ::popen((python + " " + script + " " + arguments + " 2>&1").c_str(), "r");
    // Status -1 stands for a Python that could not be started.
    if (!pipe) return {-1, "cannot start " + python};
    std::string out;
    char buffer[4096];
    // fread returns 0 at end of output, which ends the loop.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // pclose waits for the script; WEXITSTATUS gives its exit code, which a failed assert makes
    // nonzero.
    return {WEXITSTATUS(::pclose(pipe)), out};
}

class ExportTiffCsvCommandTest : public ::testing::Test {
protected:
    // Data points 1, 2 and 3 are added in that order; the CSV's elapsed_s column reads back 0, 5
    // and 10 for them. The OME planes of points 1 and 3 are expected at DeltaT 0 and 10, and the
    // ImageJ frame interval at 10.
    ExportTiffCsvCommandTest()
    {
        // Data points 1 and 3 have cell, laser and detection pictures; 2 has none.
        CRunDoc run;
        // The CSV's time column is this start plus each elapsed value, so its three times lie 5 s
        // apart.
        run.m_RunStart = CTime(1700000000);
        run.m_RunDirectory = m_Dir.Directory();
        AddPictureDataPoint(run, m_Dir.Directory(), 0, 16, 8, 1);
        AddPictureDataPoint(run, m_Dir.Directory(), 5, 0, 0, 0);
        // Quotes, a comma and "\r\n" in one comment test CSV quoting: the field is enclosed in
        // quotes and each inner quote is doubled.
        AddPictureDataPoint(run, m_Dir.Directory(), 10, 16, 8, 1).m_Comment = "said \"grow\", then\r\nstopped";
        // The return value is not checked here; a record that failed to save would show up as open
        // failures in the tests.
        StoreRecordFile("CRunDoc", "Save", m_Dir / "R1.run", [&run](CArchive& ar) { run.Serialize(ar); });
    }

    TempDir m_Dir;
};

TEST_F(ExportTiffCsvCommandTest, ExportTiffWritesOneStackPerKindAndPrintsThePaths)
{
    const CliResult r = RunCli("export-tiff " + m_Dir / "R1.run " + m_Dir / "out");
    ASSERT_EQ(r.status, 0) << r.out;
    // Each kind gets one stack and one printed line, in the order cell, laser, detection.
    EXPECT_EQ(r.out, m_Dir / "out/Cell.ome.tif\n" + m_Dir / "out/Laser.ome.tif\n" + m_Dir / "out/Detection.ome.tif\n");

    // "cone" is taken by --layers and yields the detection stack. Data point 2 has no pictures, so
    // the range 2 to 3 takes only point 3's.
    const CliResult some =
        RunCli("export-tiff " + m_Dir / "R1.run " + m_Dir / "some --layers laser,cone --from 2 --to 3");
    ASSERT_EQ(some.status, 0) << some.out;
    EXPECT_EQ(some.out, m_Dir / "some/Laser.ome.tif\n" + m_Dir / "some/Detection.ome.tif\n");
}

TEST_F(ExportTiffCsvCommandTest, BadArgumentsAreUsageErrorsAndMissingFilesFailures)
{
    // The trailing space separates the record from the output argument appended to it.
    const std::string run = m_Dir / "R1.run ";
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"export-tiff " + run, 2, "expected RUN.run and OUTDIR"},
        {"export-tiff " + run + m_Dir / "out --layers cell,phase", 2,
         "--layers takes cell, laser and detection, not 'phase'"},
        {"export-tiff " + run + m_Dir / "out --from 0", 2, "--from takes a data point number (1 or more), not '0'"},
        {"export-tiff " + run + m_Dir / "out --from 3 --to 2", 2, "--from is after --to"},
        {"export-tiff " + m_Dir / "none.run " + m_Dir / "out", 1,
         "CRunDoc::OnOpenDocument: " + m_Dir / "none.run: No such file or directory"},
        {"export-tiff " + run + m_Dir / "out --from 2 --to 2", 1, "no stored pictures to export"},
        {"export-csv " + run, 2, "expected RUN.run and OUT.csv"},
        {"export-csv " + run + m_Dir / "missing/m.csv", 1, "cannot write " + m_Dir / "missing/m.csv: No such file"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // None of the cases, including the empty range 2 to 2, may leave a stack in the output folder.
    EXPECT_FALSE(FileExists(m_Dir / "out/Cell.ome.tif"));
}

TEST_F(ExportTiffCsvCommandTest, ExportCsvWritesTheTable)
{
    const CliResult r = RunCli("export-csv " + m_Dir / "R1.run " + m_Dir / "m.csv");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, m_Dir / "m.csv\n");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(m_Dir / "m.csv", bytes));
    // A 1 in the picture columns marks a stored picture; data point 2 has none. Every record ends
    // in "\r\n", including the one inside the quoted comment.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "number,elapsed_s,time,beam_on,foci,cell_picture,laser_picture,detection_picture,comment\r\n"
              "1,0,2023-11-14T22:13:20Z,0,0,1,1,1,\r\n"
              "2,5,2023-11-14T22:13:25Z,0,0,0,0,0,\r\n"
              "3,10,2023-11-14T22:13:30Z,0,0,1,1,1,\"said \"\"grow\"\", then\r\nstopped\"\r\n");
}

TEST_F(ExportTiffCsvCommandTest, AnalystsReadersOpenTheStackAndTheTable)
{
    const std::string python = PythonWithTifffile();
    // Without Python and tifffile the read-back cannot run, so the test is skipped rather than
    // failed.
    if (python.empty()) GTEST_SKIP() << "Python with tifffile and numpy is not installed (Debian: python3-tifffile)";
    ASSERT_EQ(RunCli("export-tiff " + m_Dir / "R1.run " + m_Dir / "out").status, 0);
    ASSERT_EQ(RunCli("export-csv " + m_Dir / "R1.run " + m_Dir / "m.csv").status, 0);
    // The script goes into the temporary folder so Python can be handed its path.
    std::ofstream(m_Dir / "read_back.py") << kReadBack;

    // The order stack, table, detection matches sys.argv[1..3] in the script.
    const CliResult read = RunPython(python, m_Dir / "read_back.py",
                                     m_Dir / "out/Cell.ome.tif " + m_Dir / "m.csv " + m_Dir / "out/Detection.ome.tif");
    EXPECT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, "ok\n");
}

// The stacks used to be planned from the parameters' sizes: a picture of another size or a missing
// file ended the whole export; programs without an OME reader saw slices of depth, not time.
TEST_F(ExportTiffCsvCommandTest, OtherSizeAndMissingPicturesAndImageJStacksReadBackWithTifffile)
{
    const std::string python = PythonWithTifffile();
    if (python.empty()) GTEST_SKIP() << "Python with tifffile and numpy is not installed (Debian: python3-tifffile)";
    // The ImageJ stack is written first, while the pictures are as the fixture stored them, into a
    // nested folder that must not yet exist.
    ASSERT_EQ(RunCli("export-tiff " + m_Dir / "R1.run " + m_Dir / "imagej/stacks --imagej --layers cell").status, 0);

    // Replaces data point 3's cell picture with a 5 × 3 one. It must go into its own stack,
    // Cell_5x3.ome.tif; numpy indexes the pixel at x 4, y 2 as [2, 4].
    CImage other(5, 3, true, 16);
    other.Set16(4, 2, 0x4242);
    ASSERT_TRUE(other.WriteTGA(m_Dir / "Cell0003.TGA"));
    // Without point 3's laser picture the laser stack keeps a single page.
    ASSERT_TRUE(std::filesystem::remove(m_Dir / "Laser0003.BMP"));
    const CliResult r = RunCli("export-tiff " + m_Dir / "R1.run " + m_Dir / "out");
    // Status 1 reports the left-out picture even though all four stacks were written.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, m_Dir / "out/Cell.ome.tif\n" + m_Dir / "out/Cell_5x3.ome.tif\n" + m_Dir / "out/Laser.ome.tif\n" +
                         m_Dir / "out/Detection.ome.tif\nmorvax-cli export-tiff: " + m_Dir / "Laser0003.BMP" +
                         ": No such file or directory; 1 picture left out (data point 3)\n");

    std::ofstream(m_Dir / "read_back.py") << kReadBackOtherSizeMissingAndImageJ;
    const CliResult read = RunPython(python, m_Dir / "read_back.py", m_Dir / "out " + m_Dir / "imagej/stacks");
    EXPECT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, "ok\n");
}

}  // namespace
