// The exports for analysis tools: OME-TIFF stacks read back with libtiff, the measurement table
// byte for byte, and the run window's commands with their prompts, progress and messages.

#include "RunFixture.h"
#include "support/PictureRun.h"

#include "beam/BeamStop.h"
#include "imaging/SmoothCurve.h"
#include "platform/FileSystem.h"
#include "resource/Resource.h"
#include "run/RunCsvExport.h"
#include "run/RunTiffExport.h"

#include <tiffio.h>

#include <filesystem>
#include <fstream>

namespace {

// What a page of a stack holds, as libtiff reads it.
struct Page {
    // Each field starts at zero because TIFFGetField leaves its output untouched when a tag is
    // absent, so a tag the exporter did not write reads back as 0 and fails the matching
    // assertion.
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, resolutionUnit = 0, photometric = 0;
    float xResolution = 0, yResolution = 0;
    std::string description;
    std::vector<uint8_t> pixels;  // the strip bytes
};

// Walks every directory of the file in order, one Page per plane, so the vector's size is the
// plane count and its index is the plane's position in the stack.
std::vector<Page> ReadPages(const std::string& path)
{
    std::vector<Page> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // A file that cannot be opened gives an empty vector, so callers fail on their size assertions
    // instead of indexing into nothing.
    if (!tif) return pages;
    do {
        Page page;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &page.bits);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
        TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &page.resolutionUnit);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &page.xResolution);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &page.yResolution);
        char* description = nullptr;
        // The description pointer belongs to libtiff and is only good until the next directory is
        // read, so it is copied into the Page at once.
        if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description)) page.description = description;
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
            // TIFFStripSize gives the size of a full strip, but the last strip of a plane can be
            // shorter.
            std::vector<uint8_t> strip(static_cast<size_t>(TIFFStripSize(tif)));
            const tmsize_t n = TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
            // Only the n bytes actually decoded are appended, so pixels holds exactly the plane's
            // bytes and no padding from a short last strip.
            if (n > 0) page.pixels.insert(page.pixels.end(), strip.begin(), strip.begin() + n);
        }
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// Assumes 16-bit rows packed with no padding: for (5, 3) on a 6-wide page the low byte is at 2 ×
// (5 + 3 × 6) = 46 and the high byte at 47.
uint16_t Pixel16(const Page& page, uint32_t x, uint32_t y)
{
    const size_t i = 2 * (x + size_t(y) * page.width);
    return uint16_t(page.pixels[i] | page.pixels[i + 1] << 8);  // written on a little-endian machine
}

// directory_iterator gives no fixed order, so the names are sorted to compare against a sorted
// list; it throws if the directory does not exist.
std::vector<std::string> FilesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class RunExportTest : public RunFixture {
protected:
    // Pictures are looked up in the run directory, so it is set to the test directory where
    // AddPictureDataPoint writes them; the fixed run start makes the acquisition time in the XML
    // and the table's time column the same on every run.
    RunExportTest()
    {
        m_Run.m_RunDirectory = m_Dir.Directory();
        m_Run.m_RunStart = CTime(1700000000);
    }

    // Data points get numbers 1, 2, 3… in the order they are added; a depth of 0 means that
    // picture is not written, and the default binning of 2 gives 6 × 4 cell pictures.
    CDataPointDoc& Add(LONG elapsed, BYTE cellDepth, BYTE laserDepth, BYTE coneDepth, LONG cellBinning = 2)
    {
        return AddPictureDataPoint(m_Run, m_Dir.Directory(), elapsed, cellDepth, laserDepth, coneDepth, cellBinning);
    }

    TiffExportResult Export(const TiffExportRequest& request, const TiffExportProgress& progress = {})
    {
        return ExportRunAsTiff(m_Run, request, progress);
    }

    // Only the output folder is set; the tests below show the defaults: every kind, every data
    // point, OME-TIFF naming.
    TiffExportRequest Request() const
    {
        TiffExportRequest request;
        request.directory = m_Dir / "out";
        return request;
    }

    CRunDoc m_Run;
};

TEST_F(RunExportTest, StacksHoldOnePlanePerDataPointWithThatPictureInNumberOrder)
{
    Add(0, 16, 8, 1);
    // Data point 2 must be skipped and not leave an empty plane, which is checked through SizeT
    // and the missing DataPoint2 annotation.
    Add(5, 0, 0, 0);  // a data point whose pictures were not written
    Add(10, 16, 0, 0);

    const TiffExportResult result = Export(Request());
    ASSERT_TRUE(result.Succeeded()) << result.error;
    // result.files is in kind order (cell, laser, detection), while FilesIn below is sorted by
    // name.
    EXPECT_EQ(result.files, (std::vector<std::string>{m_Dir / "out/Cell.ome.tif", m_Dir / "out/Laser.ome.tif",
                                                       m_Dir / "out/Detection.ome.tif"}));
    EXPECT_EQ(FilesIn(m_Dir / "out"), (std::vector<std::string>{"Cell.ome.tif", "Detection.ome.tif", "Laser.ome.tif"}));

    const std::vector<Page> cell = ReadPages(m_Dir / "out/Cell.ome.tif");
    ASSERT_EQ(cell.size(), 2u);
    for (const Page& page : cell) {
        EXPECT_EQ(page.width, 6u);
        EXPECT_EQ(page.height, 4u);
        EXPECT_EQ(page.bits, 16);
        EXPECT_EQ(page.photometric, PHOTOMETRIC_MINISBLACK);
        // 277 nm × binning 2 = 0.554 µm: 18050.54 pixels per centimetre.
        EXPECT_EQ(page.resolutionUnit, RESUNIT_CENTIMETER);
        // 1e4 µm per centimetre divided by 0.554 µm per pixel gives about 18050.54 pixels per
        // centimetre.
        EXPECT_NEAR(page.xResolution, 1e4 / 0.554, 0.01);
        EXPECT_NEAR(page.yResolution, 1e4 / 0.554, 0.01);
    }
    // Planes 0 and 1 come from data points 1 and 3, so a plane in the wrong slot or a rescaled
    // picture changes these values.
    EXPECT_EQ(Pixel16(cell[0], 0, 0), 0x1000);
    EXPECT_EQ(Pixel16(cell[0], 5, 3), 0x1305);
    EXPECT_EQ(Pixel16(cell[1], 4, 2), 0x3204);
    // The OME XML sits only in the first directory; later pages carry no description.
    EXPECT_TRUE(cell[1].description.empty());

    const std::string& xml = cell[0].description;
    for (const char* part :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
          "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\"",
          "Type=\"uint16\"", "SizeX=\"6\" SizeY=\"4\" SizeZ=\"1\" SizeC=\"1\" SizeT=\"2\"",
          "PhysicalSizeX=\"0.554\" PhysicalSizeXUnit=\"\xC2\xB5m\" PhysicalSizeY=\"0.554\"",
          "<TiffData IFD=\"0\" PlaneCount=\"2\"/>",
          "<Plane TheZ=\"0\" TheC=\"0\" TheT=\"0\" DeltaT=\"0\" DeltaTUnit=\"s\">"
          "<AnnotationRef ID=\"Annotation:DataPoint1\"/>",
          "<Plane TheZ=\"0\" TheC=\"0\" TheT=\"1\" DeltaT=\"10\" DeltaTUnit=\"s\">"
          "<AnnotationRef ID=\"Annotation:DataPoint3\"/>",
          "<MapAnnotation ID=\"Annotation:DataPoint3\" Namespace=\"morvax.org/datapoint\">"
          "<Value><M K=\"DataPoint\">3</M>",
          "<AcquisitionDate>2023-11-14T22:13:20Z</AcquisitionDate>"})
        EXPECT_TRUE(Contains(xml, part)) << part << "\n" << xml;
    // The skipped data point gets no Plane and no annotation, so TheT counts 0, 1 over the
    // pictures that exist.
    EXPECT_FALSE(Contains(xml, "DataPoint2"));
    // The last 7 characters are the closing tag and its newline, so nothing follows the XML.
    EXPECT_EQ(xml.substr(xml.size() - 7), "</OME>\n");

    // The laser picture as stored: 8 bits of the laser binning's scale (1.108 µm).
    const std::vector<Page> laser = ReadPages(m_Dir / "out/Laser.ome.tif");
    ASSERT_EQ(laser.size(), 1u);
    EXPECT_EQ(laser[0].bits, 8);
    // Width 3 against the cell's 6 matches the doubled pixel size of 1.108 µm; 6 bytes at 8 bits
    // make 2 rows of 3.
    EXPECT_EQ(laser[0].width, 3u);
    EXPECT_EQ(laser[0].pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xAB}));
    EXPECT_NEAR(laser[0].xResolution, 1e4 / 1.108, 0.01);
    EXPECT_TRUE(Contains(laser[0].description, "Type=\"uint8\"")) << laser[0].description;
    EXPECT_TRUE(Contains(laser[0].description, "PhysicalSizeX=\"1.108\""));

    // One bit per pixel, the leftmost pixel in the high bit: (0, 0) and (5, 1) are set.
    const std::vector<Page> cone = ReadPages(m_Dir / "out/Detection.ome.tif");
    ASSERT_EQ(cone.size(), 1u);
    EXPECT_EQ(cone[0].bits, 1);
    // Each 6-pixel row is padded to one byte: 0x80 is the high bit of row 0, which is x = 0; 0x04
    // in row 1 is bit 2, which is x = 5 counting from bit 7 as x = 0; rows 2 and 3 are empty.
    EXPECT_EQ(cone[0].pixels, (std::vector<uint8_t>{0x80, 0x04, 0x00, 0x00}));
    EXPECT_TRUE(Contains(cone[0].description, "Type=\"bit\"")) << cone[0].description;
}

TEST_F(RunExportTest, PicturesOfAnotherSizeGoIntoAFileNamedAfterTheirSize)
{
    Add(0, 16, 0, 0);
    Add(5, 16, 0, 0, 1);  // binning 1: 12 × 8
    Add(10, 16, 0, 0);
    Add(15, 8, 0, 0);     // same size, 8 bits

    TiffExportRequest request = Request();
    request.kinds = {PictureKind::Cell};
    const TiffExportResult result = Export(request);
    ASSERT_TRUE(result.Succeeded()) << result.error;
    // Pictures that match the first picture's size and depth stay in Cell.ome.tif; each other size
    // gets its own file, named by width × height.
    EXPECT_EQ(result.files, (std::vector<std::string>{m_Dir / "out/Cell.ome.tif", m_Dir / "out/Cell_12x8.ome.tif",
                                                       m_Dir / "out/Cell_6x4.ome.tif"}));

    const std::vector<Page> main = ReadPages(m_Dir / "out/Cell.ome.tif");
    ASSERT_EQ(main.size(), 2u);
    // main holds data points 1 and 3, so its second plane is data point 3 with the binning-2 size.
    EXPECT_EQ(Pixel16(main[1], 1, 0), 0x3001);
    const std::vector<Page> large = ReadPages(m_Dir / "out/Cell_12x8.ome.tif");
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].width, 12u);
    EXPECT_EQ(Pixel16(large[0], 11, 7), 0x270B);  // never rescaled
    // Binning 1 halves the pixel size to 0.277 µm, so the resolution doubles to about 36101 pixels
    // per centimetre.
    EXPECT_NEAR(large[0].xResolution, 1e4 / 0.277, 0.01);
    // DeltaT keeps the data point's own elapsed time, 5 s, even though it is the only plane in its
    // file.
    EXPECT_TRUE(Contains(large[0].description, "DeltaT=\"5\""));
    const std::vector<Page> eightBit = ReadPages(m_Dir / "out/Cell_6x4.ome.tif");
    ASSERT_EQ(eightBit.size(), 1u);
    EXPECT_EQ(eightBit[0].bits, 8);
    EXPECT_EQ(eightBit[0].pixels[1], 0x40);  // the high byte of 0x4001
}

TEST_F(RunExportTest, NumberRangeAndKindsChooseThePlanes)
{
    // Four data points numbered 1 to 4 at 0, 5, 10 and 15 s, each with cell and laser pictures.
    for (LONG t : {0, 5, 10, 15}) Add(t, 16, 8, 0);
    TiffExportRequest request = Request();
    request.kinds = {PictureKind::Laser};
    // from and to are data point numbers and both ends count: 2 to 3 gives two planes.
    request.from = 2;
    request.to = 3;
    const TiffExportResult result = Export(request);
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_EQ(FilesIn(m_Dir / "out"), std::vector<std::string>{"Laser.ome.tif"});
    const std::vector<Page> laser = ReadPages(m_Dir / "out/Laser.ome.tif");
    // Two pages of data points 2 and 3; the Plane elements below show their own elapsed times, 5
    // and 10.
    ASSERT_EQ(laser.size(), 2u);
    for (const char* plane : {"DeltaT=\"5\" DeltaTUnit=\"s\"><AnnotationRef ID=\"Annotation:DataPoint2\"",
                              "DeltaT=\"10\" DeltaTUnit=\"s\"><AnnotationRef ID=\"Annotation:DataPoint3\""})
        EXPECT_TRUE(Contains(laser[0].description, plane)) << plane;
}

TEST_F(RunExportTest, CancelledExportsLeaveNoFileBehind)
{
    Add(0, 16, 8, 0);
    Add(5, 16, 8, 0);
    ASSERT_TRUE(MakeDirectory(m_Dir / "out"));

    // The progress callback gets (planes done, planes in all) and returning false cancels; total 4
    // is 2 cell planes plus 2 laser planes, since no detection pictures were written.
    std::vector<std::pair<int, int>> steps;
    const TiffExportResult cancelled = Export(Request(), [&steps](int done, int total) {
        steps.emplace_back(done, total);
        return done < 3;  // Cancel during the laser stack, after the cell stack was complete
    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.files.empty());
    // No call comes after the false return at done = 3, so the export stops at once.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}}));
    // The cell stack, already complete before the cancel, is removed as well; the folder was made
    // first so FilesIn does not throw.
    EXPECT_TRUE(FilesIn(m_Dir / "out").empty());
}

// The stacks used to be planned from the sizes the parameters give: one picture of another size
// (a test run of an earlier run, pictures made elsewhere) or one missing file ended the whole export.
TEST_F(RunExportTest, PicturesOfAnotherSizeThanTheParametersSayAndMissingOnesDoNotEndTheExport)
{
    Add(0, 16, 8, 0);
    Add(5, 16, 8, 0);
    Add(10, 16, 8, 0);
    CImage other(5, 3, true, 16);
    other.Set16(4, 2, 0x4242);
    ASSERT_TRUE(other.WriteTGA(m_Dir / "Cell0002.TGA"));
    // Data point 2 loses its laser picture and data point 3 its cell picture, while data point 2's
    // cell picture becomes 5 × 3.
    std::filesystem::remove(m_Dir / "Laser0002.BMP");
    std::filesystem::remove(m_Dir / "Cell0003.TGA");

    TiffExportRequest request = Request();
    // A folder several levels deep that does not exist yet must be made with its parents.
    request.directory = m_Dir / "made/with/parents";
    const TiffExportResult result = Export(request);
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_EQ(FilesIn(m_Dir / "made/with/parents"),
              (std::vector<std::string>{"Cell.ome.tif", "Cell_5x3.ome.tif", "Laser.ome.tif"}));
    const std::vector<Page> cell = ReadPages(m_Dir / "made/with/parents/Cell.ome.tif");
    // Only data point 1 is left in the main cell stack: data point 2 went to the 5 × 3 file and
    // data point 3's picture is gone.
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(Pixel16(cell[0], 5, 3), 0x1305);
    const std::vector<Page> other5x3 = ReadPages(m_Dir / "made/with/parents/Cell_5x3.ome.tif");
    ASSERT_EQ(other5x3.size(), 1u);
    EXPECT_EQ(other5x3[0].width, 5u);
    EXPECT_EQ(Pixel16(other5x3[0], 4, 2), 0x4242);
    // The laser stack keeps data points 1 and 3.
    EXPECT_EQ(ReadPages(m_Dir / "made/with/parents/Laser.ome.tif").size(), 2u);

    // The message names one file with its error, then the count and the data point numbers of
    // every picture left out.
    EXPECT_EQ(MissingPicturesText(result.missing),
              m_Dir / "Cell0003.TGA" + ": No such file or directory; 2 pictures left out (data points 2, 3)");
}

TEST_F(RunExportTest, RegularCycleGivesTheTimeIncrement)
{
    for (LONG t : {0, 5, 10}) Add(t, 16, 0, 0);
    Add(20, 16, 0, 0);  // a skipped cycle
    TiffExportRequest request = Request();
    // Data points 1 to 3 are spaced 5 s apart, so a TimeIncrement of 5 is written.
    request.to = 3;
    ASSERT_TRUE(Export(request).Succeeded());
    EXPECT_TRUE(Contains(ReadPages(m_Dir / "out/Cell.ome.tif")[0].description,
                         "PhysicalSizeYUnit=\"\xC2\xB5m\" TimeIncrement=\"5\" TimeIncrementUnit=\"s\">"));
    request.to = 4;
    ASSERT_TRUE(Export(request).Succeeded());
    // With data point 4 at 20 s the spacing is no longer even and the attribute is left out; the
    // second export replaces the same file.
    EXPECT_FALSE(Contains(ReadPages(m_Dir / "out/Cell.ome.tif")[0].description, "TimeIncrement"));
}

// Programs without an OME reader took the planes for slices of depth.
TEST_F(RunExportTest, ImageJStacksAreFramesWithTheirIntervalAndMicrometreScaleInOneBlock)
{
    for (LONG t : {0, 10, 20}) Add(t, 16, 0, 0);
    TiffExportRequest request = Request();
    // ImageJ mode writes .tif instead of .ome.tif and an ImageJ header in place of the OME XML.
    request.imagej = true;
    const TiffExportResult result = Export(request);
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_EQ(result.files, std::vector<std::string>{m_Dir / "out/Cell.tif"});
    const std::vector<Page> pages = ReadPages(m_Dir / "out/Cell.tif");
    ASSERT_EQ(pages.size(), 3u);
    // frames=3 marks the planes as time points, and finterval=10 is the even spacing of 0, 10 and
    // 20 s.
    EXPECT_EQ(pages[0].description,
              "ImageJ=1.11a\nimages=3\nframes=3\nunit=micron\nfinterval=10\nloop=false\n");
    EXPECT_EQ(pages[0].resolutionUnit, RESUNIT_NONE);
    // With no resolution unit the value is taken as pixels per micrometre: 1 / 0.554 ≈ 1.805.
    EXPECT_NEAR(pages[0].xResolution, 1 / 0.554, 1e-4);  // pixels per micrometre
    EXPECT_EQ(Pixel16(pages[2], 5, 3), 0x3305);

    // ImageJ reads the first directory only and takes the planes as one block from its offset.
    TIFF* tif = TIFFOpen((m_Dir / "out/Cell.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::vector<uint64_t> offsets;
    do {
        uint64_t* strips = nullptr;
        ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &strips));
        offsets.push_back(strips[0]);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    // One 6 × 4 plane at 2 bytes per pixel is 48 bytes, so each plane must start exactly 48 bytes
    // after the one before it.
    const uint64_t plane = 6 * 4 * 2;
    EXPECT_EQ(offsets, (std::vector<uint64_t>{offsets[0], offsets[0] + plane, offsets[0] + 2 * plane}));
}

TEST_F(RunExportTest, ARunWithoutStoredPicturesWritesNoFile)
{
    Add(0, 0, 0, 0);
    const TiffExportResult result = Export(Request());
    EXPECT_TRUE(result.Succeeded()) << result.error;
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(FilesIn(m_Dir / "out").empty());
}

// The 4 GiB limit of classic TIFF decides from the expected size; no file of that size is written.
TEST(TiffSize, BigTiffOnceTheFileCouldPassTheClassicLimit)
{
    // One full camera picture at 16 bits: 1590 × 1060 × 2 = 3,370,800 bytes.
    const uint64_t cameraPicture = 1590ull * 1060 * 2;
    struct Case {
        uint64_t planes, bytesPerPlane, description;
        bool big;
    } cases[] = {
        {1, 6 * 4 * 2, 1000, false},
        {1000, cameraPicture, 500000, false},  // 3.4 GB
        {1273, cameraPicture, 500000, false},  // 4.29 GB pixels, just below 4 GiB with the tags
        {1275, cameraPicture, 500000, true},   // 4.2977 GB: past 4 GiB
        {2000, cameraPicture, 1000000, true},
        {1, (uint64_t{1} << 32) - 16, 0, true},  // one plane of 4 GiB: its tags pass the limit
    };
    for (const Case& c : cases) {
        const uint64_t size = EstimatedTiffFileSize(c.planes, c.bytesPerPlane, c.description);
        // The estimate must never be below the pixel bytes plus the description.
        EXPECT_GE(size, c.planes * c.bytesPerPlane + c.description);
        EXPECT_EQ(NeedsBigTiff(size), c.big) << c.planes << " planes of " << c.bytesPerPlane;
    }
    // The limit sits exactly at 2^32: one byte less still fits classic TIFF.
    EXPECT_FALSE(NeedsBigTiff((uint64_t{1} << 32) - 1));
    EXPECT_TRUE(NeedsBigTiff(uint64_t{1} << 32));
}

class MeasurementTableTest : public RunExportTest {
protected:
    // A focus at position (nm) with a grown distance (nm) and cell and axon areas (nm²).
    static CBeamStop* Focus(CPoint position, LONG grown, double cellArea, double axonArea)
    {
        // Positions and distances are in nanometres and areas in square nanometres; the table
        // turns them into micrometres.
        auto* focus = new CBeamStop();
        focus->m_Position = position;
        focus->m_AuxInt = grown;
        focus->m_AuxB = cellArea;
        focus->m_AuxA = axonArea;
        return focus;
    }
};

TEST_F(MeasurementTableTest, OneRowPerDataPointWithItsFociMeasurementsPicturesAndQuotedComment)
{
    // Data point 1 has all three pictures, so its picture columns read 1, 1, 1, while data point 2
    // has none and reads 0, 0, 0.
    CDataPointDoc& first = Add(0, 16, 8, 1);
    first.m_pLaserPath = std::make_unique<CBeamPath>();
    first.m_pLaserPath->m_BeamOn = true;
    first.m_pLaserPath->AddStop(Focus(CPoint(10000, -2500), 1500, 3e6, 0));
    // Given a range and a curve, this focus is written as the scanning kind; x = -7 nm turns into
    // -0.007 µm.
    CBeamStop* scanning = Focus(CPoint(-7, 40001), 0, 0, 1234567.0);
    scanning->m_Range = 2000;
    scanning->m_pCurve = std::make_unique<CSmoothCurve>();
    first.m_pLaserPath->AddStop(scanning);
    first.m_Comment = "plain";

    CDataPointDoc& second = Add(65, 0, 0, 0);
    // The comment holds a quote, a comma and a line break, so it must be quoted with its quotes
    // doubled; its Latin-1 byte comes out as UTF-8 in the expected text.
    second.m_Comment = "said \"grow\", then\r\nstopped \xE9";  // Latin-1 é
    second.m_pLaserPath = std::make_unique<CBeamPath>();
    second.m_pLaserPath->AddStop(Focus(CPoint(0, 0), 0, 0, 0));
    second.m_pLaserPath->FindByNumber(1)->m_FocusNumber = 4;  // foci keep their numbers, not their slots

    // Two groups of focus columns because the most foci in any row is 2; a row with fewer leaves
    // the extra columns empty.
    const std::string expected =
        "number,elapsed_s,time,beam_on,foci,"
        "focus1_number,focus1_kind,focus1_x_um,focus1_y_um,focus1_grown_distance_um,focus1_cell_area_um2,"
        "focus1_axon_area_um2,"
        "focus2_number,focus2_kind,focus2_x_um,focus2_y_um,focus2_grown_distance_um,focus2_cell_area_um2,"
        "focus2_axon_area_um2,"
        "cell_picture,laser_picture,detection_picture,comment\r\n"
        "1,0,2023-11-14T22:13:20Z,1,2,1,point,10.000,-2.500,1.500,3.000,,2,scanning,-0.007,40.001,0.000,,1.235,"
        "1,1,1,plain\r\n"
        "2,65,2023-11-14T22:14:25Z,0,1,4,point,0.000,0.000,0.000,,,,,,,,,,0,0,0,"
        "\"said \"\"grow\"\", then\r\nstopped \xC3\xA9\"\r\n";
    // An area of 0 gives an empty cell, while a grown distance of 0 is written as 0.000; the axon
    // area 1234567 nm² rounds to 1.235 µm².
    EXPECT_EQ(BuildMeasurementTable(m_Run), expected);

    // Written as a whole, replacing what was there.
    ASSERT_TRUE(WriteFileAtomically(m_Dir / "m.csv", std::vector<uint8_t>{'x'}));
    std::string reason;
    ASSERT_TRUE(ExportMeasurements(m_Run, m_Dir / "m.csv", &reason)) << reason;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(m_Dir / "m.csv", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    // A file in a folder that does not exist fails, and the reason is filled in.
    EXPECT_FALSE(ExportMeasurements(m_Run, m_Dir / "missing/m.csv", &reason));
    EXPECT_FALSE(reason.empty());
}

TEST_F(MeasurementTableTest, NumbersKeepTheDecimalPointWhateverTheLocale)
{
    CDataPointDoc& dp = Add(0, 0, 0, 0);
    dp.m_pLaserPath = std::make_unique<CBeamPath>();
    dp.m_pLaserPath->AddStop(Focus(CPoint(1500, 2), 7, 2.5e6, 0));
    // setlocale may overwrite the string it returns on a later call, so the old name is copied
    // before the locale is changed.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const CString table = BuildMeasurementTable(m_Run);
    // The locale is put back before any assertion, so a failure cannot leave other tests on a
    // decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // 1500 nm gives 1.500, 2 nm gives 0.002, grown 7 nm gives 0.007 and 2.5e6 nm² gives 2.500, all
    // with points; the empty axon area, three 0 picture flags and an empty comment end the row.
    EXPECT_TRUE(Contains(table, ",1,point,1.500,0.002,0.007,2.500,,0,0,0,\r\n")) << table;
}

TEST_F(RunExportTest, ExportCommandsAskWhereShowProgressAndReportFailures)
{
    Add(0, 16, 0, 0);
    Add(5, 16, 0, 0);

    // The host answers the next folder prompt with the queued path, so the command runs with no
    // dialog.
    m_Host.QueueFolder(CString(m_Dir / "out"));
    m_Run.OnCmdMsg(ID_EXPORT_TIFF);
    EXPECT_EQ(FilesIn(m_Dir / "out"), std::vector<std::string>{"Cell.ome.tif"});
    ASSERT_EQ(m_Host.Progresses().size(), 1u);
    EXPECT_EQ(m_Host.Progresses()[0].total, 2);
    // One progress window with a total of two cell planes, stepped once per plane and closed at
    // the end.
    EXPECT_EQ(m_Host.Progresses()[0].steps, (std::vector<int>{1, 2}));
    EXPECT_FALSE(m_Host.Progresses()[0].open);
    EXPECT_TRUE(m_Host.Messages().empty());

    // Cancel at the first plane: the earlier stack stays as it was, nothing else is written.
    std::filesystem::remove(m_Dir / "out/Cell.ome.tif");
    // Cancelling at step 1 writes nothing, and a cancel is not reported as a message.
    m_Host.CancelProgressAt(1);
    m_Host.QueueFolder(CString(m_Dir / "out"));
    m_Run.OnCmdMsg(ID_EXPORT_TIFF);
    EXPECT_TRUE(FilesIn(m_Dir / "out").empty());
    EXPECT_TRUE(m_Host.Messages().empty());

    // A folder that cannot be made is reported.
    ASSERT_TRUE(WriteFileAtomically(m_Dir / "file", std::vector<uint8_t>{1}));
    // A path under a regular file cannot be made into a folder; the error carries the command's
    // name and the path.
    m_Host.QueueFolder(CString(m_Dir / "file/out"));
    m_Run.OnCmdMsg(ID_EXPORT_TIFF);
    ASSERT_EQ(m_Host.MessageTexts().size(), 1u);
    EXPECT_EQ(m_Host.MessageTexts()[0], "CRunDoc::ExportTiff: " + m_Dir / "file/out" + ": Not a directory");

    // Pictures left out are named once.
    m_Host.Clear();
    std::filesystem::remove(m_Dir / "Cell0002.TGA");
    m_Host.QueueFolder(CString(m_Dir / "out"));
    m_Run.OnCmdMsg(ID_EXPORT_TIFF);
    // The export still writes the stack from data point 1 and reports the one missing picture in a
    // single message.
    EXPECT_EQ(FilesIn(m_Dir / "out"), std::vector<std::string>{"Cell.ome.tif"});
    EXPECT_EQ(m_Host.MessageTexts(),
              std::vector<CString>{"CRunDoc::ExportTiff: " + m_Dir / "Cell0002.TGA" +
                                   ": No such file or directory; 1 picture left out (data point 2)"});

    m_Host.Clear();
    m_Host.QueueFileName(CString(m_Dir / "m.csv"));
    // The CSV command asks for a file name instead of a folder and writes the table there.
    m_Run.OnCmdMsg(ID_EXPORT_CSV);
    EXPECT_TRUE(FileExists(m_Dir / "m.csv"));
    m_Host.QueueFileName(CString(m_Dir / "missing/m.csv"));
    m_Run.OnCmdMsg(ID_EXPORT_CSV);
    // A missing folder is reported with the command's name, the path and the system's error text.
    EXPECT_EQ(m_Host.MessageTexts(),
              std::vector<CString>{"CRunDoc::ExportCsv: " + m_Dir / "missing/m.csv" + ": No such file or directory"});
}

}  // namespace
