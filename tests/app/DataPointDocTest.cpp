// Pictures of a data point (files, cache, preview), coordinates, texts, messages and comments.

#include "support/TempDir.h"

#include "app/Morvax.h"
#include "datapoint/DataPointDoc.h"
#include "framework/Dialog.h"
#include "framework/ScriptedHost.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "resource/Resource.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

namespace {

// Checks CDataPointDoc: the pictures its parameters allocate, the files SaveImages writes and the
// depths it leaves in memory, and the cache that ReleaseImages empties and the Get*Image calls
// refill from stored files. It also covers the preview, nm/pixel conversions, elapsed and title
// texts, and file names. The fixture pins time with a virtual clock at 1700000000, installed by
// ScopedClock for the fixture's life, so creation and access stamps are exact. A scripted host
// collects messages and dialogs for the checks. DataPointInProgramTest adds a started program for
// the tests that need its main frame and dialogs.
class DataPointDocTest : public ::testing::Test {
protected:
    // A 6 × 4 cell picture (binning 2 of 12 × 8) and a 3 × 2 laser picture (binning 4).
    static CAcquisitionParams SmallParams()
    {
        CAcquisitionParams p;
        p.m_Width = 12;
        p.m_Height = 8;
        p.m_CellBinning = 2;
        p.m_LaserBinning = 4;
        return p;
    }

    // Pixel values x * 4096 + y * 256 + 17: every high byte differs, every low byte is 17.
    static void Fill(CImage& image)
    {
        // High byte is x * 16 + y for these small pictures, so an 8-bit reduction that keeps the
        // high byte gives a value that names its own source pixel. For example, (5, 3) holds
        // 0x5311 = 21265, and its high byte is 0x53.
        for (UINT y = 0; y < image.Height(); ++y)
            for (UINT x = 0; x < image.Width(); ++x)
                image.Set16(static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(x * 4096 + y * 256 + 17));
    }

    TempDir m_Dir;
    // Declared before m_UseClock, so the clock is built before the scope installs it and outlives
    // it on destruction.
    VirtualClock m_Clock{1700000000};
    ScopedClock m_UseClock{m_Clock};
    CScriptedHost m_Host;
};

TEST_F(DataPointDocTest, NewDataPointHasEmptyPicturesOfTheParameterSizes)
{
    CAcquisitionParams params = SmallParams();
    // Binning 2 of the 12 × 8 sensor gives the 6 × 4 cell picture, and laser binning 4 gives 3
    // wide.
    CDataPointDoc withLaser(params);
    ASSERT_NE(withLaser.m_pCell, nullptr);
    EXPECT_EQ(withLaser.m_pCell->Width(), 6u);
    EXPECT_EQ(withLaser.m_pCell->Height(), 4u);
    EXPECT_EQ(withLaser.m_pCell->Depth(), 16);
    ASSERT_NE(withLaser.m_pLaser, nullptr);
    EXPECT_EQ(withLaser.m_pLaser->Width(), 3u);
    // The data point's time comes from the installed virtual clock, not from the system clock.
    EXPECT_EQ(withLaser.m_Time, CTime(1700000000));
    EXPECT_EQ(withLaser.m_PreviewShrink, 1u);
    EXPECT_EQ(withLaser.m_CellBits, 16);
    EXPECT_TRUE(withLaser.m_DetectionRegion.IsRectNull());

    // With no separate laser image the constructor allocates no laser picture at all.
    params.m_SeparateLaserImage = 0;
    CDataPointDoc cellOnly(params);
    EXPECT_EQ(cellOnly.m_pLaser, nullptr);
}

TEST_F(DataPointDocTest, SaveImagesWritesTheFormsTheDepthsAskFor)
{
    struct Case {
        BYTE cellDepth;
        BYTE laserDepth;
        const char* cellFile;
        const char* laserFile;
        WORD cellBits;
        WORD laserBits;
    };
    // Storage depth chooses the file form: 16 bits is written as TGA and 8 bits as BMP, and
    // m_CellBits and m_LaserBits record the depth that was written.
    const Case cases[] = {
        {16, 8, "Cell0007.TGA", "Laser0007.BMP", 16, 8},
        {8, 16, "Cell0007.BMP", "Laser0007.TGA", 8, 16},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so files left by the first case cannot satisfy the
        // second case's FileExists checks.
        TempDir dir;
        CDataPointDoc dp(SmallParams());
        dp.m_Number = 7;
        Fill(*dp.m_pCell);
        Fill(*dp.m_pLaser);
        dp.m_pCell->SetStorageDepth(c.cellDepth);
        dp.m_pLaser->SetStorageDepth(c.laserDepth);
        dp.m_pCone = std::make_unique<CImage>(6, 4, true, 8);
        dp.m_pCone->Set8(1, 2, 255);
        // A 1-bit cone is written as BMP, under the Cone prefix with the four-digit number.
        dp.m_pCone->SetStorageDepth(1);

        dp.SaveImages(dir.Directory());
        EXPECT_EQ(dp.m_Directory, dir.Directory());
        EXPECT_TRUE(dp.m_ImagesSaved);
        EXPECT_TRUE(dp.m_CellStored);
        EXPECT_EQ(dp.m_CellBits, c.cellBits);
        EXPECT_TRUE(dp.m_LaserStored);
        EXPECT_EQ(dp.m_LaserBits, c.laserBits);
        EXPECT_TRUE(dp.m_ConeStored);
        EXPECT_EQ(dp.m_ConeBits, 1);
        EXPECT_TRUE(FileExists(dir / c.cellFile));
        EXPECT_TRUE(FileExists(dir / c.laserFile));
        EXPECT_TRUE(FileExists(dir / "Cone0007.BMP"));
        EXPECT_FALSE(FileExists(dir / "Data0007.ndp"));  // the record is Save's

        // In memory: the cell stays 16-bit without contrast optimisation, the laser is reduced.
        EXPECT_EQ(dp.m_pCell->Depth(), 16);
        EXPECT_EQ(dp.m_pLaser->Depth(), 8);
        // Laser (2, 1) held 2·4096 + 256 + 17 = 8465 = 0x2111. The 8-bit value is its high byte,
        // 33, in both cases, even when the laser was stored at 16 bits.
        EXPECT_EQ(dp.m_pLaser->Get8(2, 1), (2 * 4096 + 256) >> 8);
        EXPECT_EQ(dp.m_pCone->Depth(), 1);

        // Read back through the cache: an 8-bit cell file widens to the stored bytes times 256.
        dp.ReleaseImages();
        const CImage* cell = dp.GetCellImage();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Depth(), 16);
        // Cell (5, 3) is 0x5311. A TGA round trip keeps 0x5311, while the BMP keeps only 0x53 and
        // widens it back to 0x5300.
        const WORD expected = c.cellBits == 8 ? ((5 * 4096 + 3 * 256) & 0xFF00) : 5 * 4096 + 3 * 256 + 17;
        EXPECT_EQ(cell->Get16(5, 3), expected);
        const CImage* laser = dp.GetLaserImage();
        ASSERT_NE(laser, nullptr);
        EXPECT_EQ(laser->Depth(), 8);
        // The laser comes back at 8 bits with the same high byte, whichever file form it was
        // stored in.
        EXPECT_EQ(laser->Get8(2, 1), (2 * 4096 + 256) >> 8);
        const CImage* cone = dp.GetConeImage();
        ASSERT_NE(cone, nullptr);
        EXPECT_EQ(cone->Depth(), 1);
        EXPECT_TRUE(cone->GetBit(1, 2));
        // Only (1, 2) was set, so a clear (2, 1) shows that x and y are not swapped on the way
        // through the file.
        EXPECT_FALSE(cone->GetBit(2, 1));
    }
}

TEST_F(DataPointDocTest, CellContrastOptimisationWritesAndShowsTheStretchedPicture)
{
    CAcquisitionParams params = SmallParams();
    params.m_CellOptimizeContrast = 1;
    // No laser picture, so only the cell file matters here.
    params.m_SeparateLaserImage = 0;
    CDataPointDoc dp(params);
    Fill(*dp.m_pCell);
    dp.SaveImages(m_Dir.Directory());
    // A 16-bit cell picture is written as TGA first, then stretched to 8 bits for display.
    EXPECT_EQ(dp.m_CellBits, 16);
    // The file keeps 16 bits, while the picture in memory is replaced by its 8-bit stretched form.
    EXPECT_EQ(dp.m_pCell->Depth(), 8);
    // The stretch range is taken from the picture's values, which differ in Fill, so low stays
    // below high.
    EXPECT_LT(dp.m_CellContrastLow, dp.m_CellContrastHigh);
    CImage stored;
    // Number 0 is the default, hence the 0000 in the name.
    ASSERT_TRUE(stored.ReadTGA(m_Dir / "Cell0000.TGA"));
    // The file holds the unstretched value 0x5311 at (5, 3).
    EXPECT_EQ(stored.Get16(5, 3), 5 * 4096 + 3 * 256 + 17);
}

TEST_F(DataPointDocTest, OutOfDiskSpaceWritesNothingAndKeepsTheDirectory)
{
    CDataPointDoc dp(SmallParams());
    // A prior directory, so the test can show that a refused save does not overwrite it.
    dp.m_Directory = "/before/";
    // A directory whose volume cannot be asked counts as full.
    dp.SaveImages(m_Dir / "missing/");
    EXPECT_EQ(dp.m_Messages, "Out of disk space");
    EXPECT_EQ(dp.m_Directory, "/before/");
    EXPECT_FALSE(dp.m_ImagesSaved);
    EXPECT_FALSE(dp.m_CellStored);
    // The cell is not reduced when nothing could be written.
    EXPECT_EQ(dp.m_pCell->Depth(), 16);
}

TEST_F(DataPointDocTest, PrepareImagesReducesTheLaserAndPacksADetectionPicture)
{
    CDataPointDoc dp(SmallParams());
    Fill(*dp.m_pLaser);
    dp.m_pCone = std::make_unique<CImage>(6, 4, true, 8);
    dp.m_pCone->SetStorageDepth(1);
    dp.PrepareImages();
    EXPECT_EQ(dp.m_pLaser->Depth(), 8);
    EXPECT_EQ(dp.m_pCone->Depth(), 1);
    // SmallParams has contrast optimisation off, so the cell keeps 16 bits while the laser drops
    // to 8 and the cone packs to 1 bit.
    EXPECT_EQ(dp.m_pCell->Depth(), 16);
}

TEST_F(DataPointDocTest, CacheNotesEveryAccessAndReadsOnlyStoredFiles)
{
    CDataPointDoc dp(SmallParams());
    // The access stamp must differ from the creation time 1700000000 for the check to show that a
    // read updates it.
    m_Clock.AdvanceSeconds(30);
    EXPECT_EQ(dp.GetCellImage(), dp.m_pCell.get());
    EXPECT_EQ(dp.m_LastAccess, CTime(1700000030));

    // Not stored: nothing is read.
    dp.ReleaseImages();
    // Nothing was stored, so a released data point has no source to read and answers null rather
    // than an empty picture.
    EXPECT_EQ(dp.GetCellImage(), nullptr);
    EXPECT_EQ(dp.GetLaserImage(), nullptr);

    // Stored but missing: no picture, no message.
    dp.m_CellStored = true;
    dp.m_Directory = m_Dir.Directory();
    EXPECT_EQ(dp.GetCellImage(), nullptr);
    EXPECT_TRUE(m_Host.Messages().empty());
    // A blank 6 × 4 16-bit TGA under the name the data point expects for number 0; from then on
    // the cache loads it.
    CImage(6, 4, true, 16).WriteTGA(m_Dir / "Cell0000.TGA");
    EXPECT_NE(dp.GetCellImage(), nullptr);
}

// A test run's pictures, or a record whose parameters were replaced by defaults, have another size
// than the parameters give: once released they were never shown again.
TEST_F(DataPointDocTest, StoredPicturesOfAnotherSizeThanTheParametersBecameUnreachable)
{
    CDataPointDoc dp(SmallParams());  // the parameters say 6 × 4
    // The 9 × 5 picture no longer matches the 6 × 4 the parameters give.
    dp.m_pCell = std::make_unique<CImage>(9, 5, true, 16);
    Fill(*dp.m_pCell);
    // Without a laser picture, only the cell and cone files are written.
    dp.m_pLaser.reset();
    dp.m_pCone = std::make_unique<CImage>(9, 5, true, 8);
    dp.m_pCone->Set8(3, 2, 255);
    dp.m_pCone->SetStorageDepth(1);
    dp.SaveImages(m_Dir.Directory());
    ASSERT_TRUE(dp.m_CellStored && dp.m_ConeStored);
    // While a picture is held, the size reported is the picture's own.
    EXPECT_EQ(dp.GetImageSize(), CSize(9, 5));

    dp.ReleaseImages();
    EXPECT_EQ(dp.GetImageSize(), CSize(6, 4));  // nothing in memory: the parameters' size
    const CImage* cell = dp.GetCellImage();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Width(), 9u);
    EXPECT_EQ(cell->Height(), 5u);
    // (8, 4) = 32768 + 1024 + 17 = 33809, read back exactly from the 16-bit TGA at full 9 × 5
    // size.
    EXPECT_EQ(cell->Get16(8, 4), 8 * 4096 + 4 * 256 + 17);
    EXPECT_EQ(dp.GetImageSize(), CSize(9, 5));
    const CImage* cone = dp.GetConeImage();
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->Width(), 9u);
    EXPECT_EQ(cone->Height(), 5u);

    // The preview is built from the picture as it is.
    dp.m_pPreview.reset();
    dp.CreatePreview(3);
    ASSERT_NE(dp.m_pPreview, nullptr);
    EXPECT_EQ(dp.m_pPreview->Width(), 3u);
    // Integer division of the picture size: 9 / 3 = 3 wide and 5 / 3 = 1 high.
    EXPECT_EQ(dp.m_pPreview->Height(), 1u);
}

TEST_F(DataPointDocTest, ReleaseKeepsThePreviewOnlyWhenTheCellPictureIsStored)
{
    // A preview made from an unstored cell picture goes with it, because nothing could rebuild it
    // after release.
    for (bool stored : {false, true}) {
        CDataPointDoc dp(SmallParams());
        dp.CreatePreview(2);
        dp.m_CellStored = stored;
        dp.ReleaseImages();
        EXPECT_EQ(dp.m_pCell, nullptr);
        EXPECT_EQ(dp.m_pLaser, nullptr);
        EXPECT_EQ(dp.m_pPreview != nullptr, stored);
    }
}

TEST_F(DataPointDocTest, PreviewTakesEveryShrinkthPixelOfEveryShrinkthRow)
{
    struct Case {
        LONG shrink;
        UINT width, height;
        DWORD stored;
    };
    // Width and height are the 6 × 4 picture divided by the shrink, e.g. 6 / 4 = 1 and 4 / 4 = 1.
    // A shrink of 0 or below falls back to 1, which is both the size divisor and the stored
    // m_PreviewShrink.
    const Case cases[] = {{2, 3, 2, 2}, {4, 1, 1, 4}, {1, 6, 4, 1}, {0, 6, 4, 1}, {-5, 6, 4, 1}};
    for (const Case& c : cases) {
        CDataPointDoc dp(SmallParams());
        Fill(*dp.m_pCell);
        dp.CreatePreview(c.shrink);
        ASSERT_NE(dp.m_pPreview, nullptr) << c.shrink;
        EXPECT_EQ(dp.m_pPreview->Width(), c.width);
        EXPECT_EQ(dp.m_pPreview->Height(), c.height);
        EXPECT_EQ(dp.m_PreviewShrink, c.stored);
        const UINT step = c.stored;
        for (UINT y = 0; y < c.height; ++y)
            for (UINT x = 0; x < c.width; ++x)
                EXPECT_EQ(dp.m_pPreview->Get8(static_cast<WORD>(x), static_cast<WORD>(y)), x * step * 16 + y * step);
    }

    // Only once; and not without a cell picture.
    CDataPointDoc dp(SmallParams());
    dp.CreatePreview(2);
    const CImage* first = dp.m_pPreview.get();
    dp.CreatePreview(3);
    // The second call, with another shrink, keeps the first preview object.
    EXPECT_EQ(dp.m_pPreview.get(), first);
    CDataPointDoc none;
    none.CreatePreview(2);
    EXPECT_EQ(none.m_pPreview, nullptr);
}

TEST_F(DataPointDocTest, CoordinateConversionsUseTheBinnedScaleAndNeverDivideByZero)
{
    struct Case {
        LONG nmX, nmY, binning;
        CPoint pixel, nm, backToPixel;
    };
    // Nm is pixel × scale × binning: 10 × 277 × 2 = 5540 and −3 × 300 × 2 = −1800. NmToPixel
    // divides back by the same product.
    const Case cases[] = {
        {277, 300, 2, {10, -3}, {5540, -1800}, {10, -3}},
        {277, 300, 0, {10, -3}, {2770, -900}, {10, -3}},    // binning 0 counts as 1
        {277, 300, -2, {10, -3}, {2770, -900}, {10, -3}},
        {0, 0, 1, {10, -3}, {0, 0}, {0, 0}},                // a zero scale divides as 1
    };
    for (const Case& c : cases) {
        CDataPointDoc dp;
        dp.m_Params.m_NmPerPixel = CSize(c.nmX, c.nmY);
        dp.m_Params.m_CellBinning = c.binning;
        EXPECT_EQ(dp.PixelToNm(c.pixel), c.nm);
        EXPECT_EQ(dp.NmToPixel(c.nm), c.backToPixel);
    }
    CDataPointDoc dp;
    dp.m_Params.m_CellBinning = 2;
    // The lengths below fit 554 nm per picture pixel (831 / 1.5). So −1107 / 554 ≈ −1.998 becomes
    // −1, and 1109 / 554 ≈ 2.002 becomes 2.
    EXPECT_EQ(dp.NmToPixel(CPoint(-1107, 1109)), CPoint(-1, 2));  // truncated toward zero
    EXPECT_DOUBLE_EQ(dp.PixelToNmLength(1.5), 831.0);
    EXPECT_DOUBLE_EQ(dp.NmToPixelLength(554.0), 1.0);
    dp.m_Params.m_NmPerPixel = CSize(0, 5);
    // The x scale is 0, and the length comes back unchanged, binning 2 notwithstanding.
    EXPECT_DOUBLE_EQ(dp.NmToPixelLength(3.0), 3.0);
}

TEST_F(DataPointDocTest, ElapsedTimeAndTitleTexts)
{
    CDataPointDoc dp;
    dp.m_Number = 12;
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0:00:00"}, {59, "0:00:59"}, {3725, "1:02:05"}, {90000, "25:00:00"}};
    for (const auto& [seconds, text] : cases) {
        dp.m_Elapsed = CTimeSpan(seconds);
        EXPECT_EQ(dp.GetElapsedText(), text);
    }
    dp.m_Elapsed = CTimeSpan(3725);
    dp.UpdateTitle();
    // A data point outside any run shows its own number as the count.
    EXPECT_EQ(dp.GetTitle(), "Picture 12/12   1:02:05");
    dp.m_Active = true;
    dp.UpdateTitle();
    // The active flag only appends a word after the elapsed time.
    EXPECT_EQ(dp.GetTitle(), "Picture 12/12   1:02:05   active");
}

TEST_F(DataPointDocTest, FileNamesCarryTheNumberWithFourDigits)
{
    CDataPointDoc dp;
    dp.m_Number = 7;
    EXPECT_EQ(dp.GetDataFileName("/r/"), "/r/Data0007.ndp");
    EXPECT_EQ(dp.GetPictureFileName("/r/", "Cell", true), "/r/Cell0007.BMP");
    EXPECT_EQ(dp.GetPictureFileName("/r/", "Laser", false), "/r/Laser0007.TGA");
    dp.m_Number = 12345;
    // Four digits is a minimum width: 12345 keeps all five.
    EXPECT_EQ(dp.GetDataFileName("/r/"), "/r/Data12345.ndp");
    // Directories written elsewhere, and a data point file opened by itself.
    dp.m_Directory = "c:\\Morvax\\Data\\";
    // Backslashes in a stored directory are turned into forward slashes.
    EXPECT_EQ(dp.GetDirectory(), "c:/Morvax/Data/");
    dp.SetPathName("/moved/Data12345.ndp", false);
    // After SetPathName the directory comes from the path, not from m_Directory.
    EXPECT_EQ(dp.GetDirectory(), "/moved/");
}

class DataPointInProgramTest : public DataPointDocTest {
protected:
    // Members are built in declaration order before this body, so the working directory and HOME
    // already point into the temporary directory when InitInstance runs.
    DataPointInProgramTest() : m_Cwd(m_Dir) { m_App.InitInstance(); }
    ScopedWorkingDirectory m_Cwd;
    ScopedEnvironment m_Home{"HOME", m_Dir.path.string()};
    CMorvaxApp m_App;
};

TEST_F(DataPointInProgramTest, AddMessageAppendsAndShowsTheTextInTheMessagePane)
{
    CDataPointDoc dp;
    dp.AddMessage("Advance 3.0 bigger than allowed (2.0)");
    dp.AddMessage("Out of disk space");
    // Messages are appended with no separator between them.
    EXPECT_EQ(dp.m_Messages, "Advance 3.0 bigger than allowed (2.0)Out of disk space");
    auto* frame = DynamicDowncast<CMainFrame>(m_App.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    const CString pane = Format(AfxLoadString(ID_INDICATOR_MESSAGE).c_str(), "Out of disk space");
    // The pane text is the formatted resource string, beginning with the message and three spaces.
    EXPECT_EQ(pane.rfind("Out of disk space   ", 0), 0u);
    int index = 0;
    // Searches the first four status bar panes for the formatted text; index 4 means none held it.
    for (; index < 4 && frame->GetStatusBar().GetPaneText(index) != pane; ++index) {
    }
    EXPECT_LT(index, 4);
}

TEST_F(DataPointInProgramTest, EditCommentTakesTheDialogTextOnOkOnly)
{
    CDataPointDoc dp;
    dp.m_Comment = "old";
    // Checks that the dialog opens with the current comment in control 1000 before the scripted
    // text replaces it.
    m_Host.QueueDialog().Then([](CDialog& dlg) { EXPECT_EQ(dlg.GetDlgItemText(1000), "old"); })
        .Text(1000, "growth cone collapsed").Press(IDOK);
    dp.EditComment();
    EXPECT_EQ(dp.m_Comment, "growth cone collapsed");
    // Taking the new text marks the document modified.
    EXPECT_TRUE(dp.IsModified());
    ASSERT_FALSE(m_Host.Dialogs().empty());
    EXPECT_EQ(m_Host.Dialogs().back().templateId, 144u);
    EXPECT_EQ(m_Host.Dialogs().back().caption, "Add Comment");

    m_Host.QueueDialog().Text(1000, "discarded").Press(IDCANCEL);
    dp.EditComment();
    // Cancel leaves the comment from the earlier OK.
    EXPECT_EQ(dp.m_Comment, "growth cone collapsed");
}

}  // namespace
