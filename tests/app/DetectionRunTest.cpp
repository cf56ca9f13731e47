// "Calc all detection images" of a run and the detection of a stored data point, in the program.

#include "RunFixture.h"

#include "guiding/Guiding.h"
#include "platform/FileSystem.h"
#include "resource/Resource.h"
#include "ui/MainFrm.h"

#include <cmath>
#include <filesystem>

namespace {

class DetectionRunTest : public RunFixture {
protected:
    // Every test here checks Cone files in the run directory, so data points are stored; the two
    // guiding settings are fixed before any detection runs.
    DetectionRunTest()
    {
        m_App.m_StoreDataPoints = true;
        guiding.m_EraseSmallerThan7 = 50;
        guiding.m_FloodFillOutsideSize = 500;
    }

    // 80 × 60 cell pictures of a bright disc.
    static CAcquisitionParams DiscParams()
    {
        CAcquisitionParams p;
        p.m_Width = 80;
        p.m_Height = 60;
        p.m_CellBinning = 1;
        p.m_SeparateLaserImage = 0;
        return p;
    }
    // Pixels closer than 15 to (40,30) get 40000, the rest 10000. For example, (40,30) has
    // distance 0 and gives 40000, (2,2) has distance about 47.2 and gives 10000, and (25,30) has
    // distance exactly 15 and gives 10000 because the comparison is strict. The int casts keep x -
    // 40 from wrapping for x below 40.
    std::unique_ptr<CDataPointDoc> DiscDataPoint()
    {
        auto dp = std::make_unique<CDataPointDoc>(DiscParams());
        for (UINT y = 0; y < 60; ++y)
            for (UINT x = 0; x < 80; ++x)
                dp->m_pCell->Set16(WORD(x), WORD(y), std::hypot(int(x) - 40, int(y) - 30) < 15 ? 40000 : 10000);
        return dp;
    }
    // Three data points in the active run; the second has no cell picture.
    CRunDoc& RunOfThree()
    {
        CRunDoc& run = *m_App.GetActiveRunDoc();
        run.AddDataPoint(DiscDataPoint());
        std::unique_ptr<CDataPointDoc> without = DiscDataPoint();
        without->m_pCell.reset();
        run.AddDataPoint(std::move(without));
        run.AddDataPoint(DiscDataPoint());
        return run;
    }
    // The number is zero-padded to four digits, so n = 3 looks for "Cone0003.BMP".
    bool ConeFile(CRunDoc& run, int n) { return FileExists(run.GetRunDirectory(false) + Format("Cone%04i.BMP", n)); }
    // The message pane shows text (followed by blanks).
    ::testing::AssertionResult StatusShows(const CString& text) const
    {
        auto* frame = DynamicDowncast<CMainFrame>(m_App.m_pMainWnd);
        const CStatusBar& bar = frame->GetStatusBar();
        const CString shown = bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_MESSAGE));
        if (shown.compare(0, text.size(), text) == 0 && shown.find_first_not_of(' ', text.size()) == CString::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the status shows \"" << shown << "\"";
    }

    // Bound before the constructor body runs, so the constructor can already set its fields.
    CGuiding& guiding = *m_App.GetGuiding();
};

TEST_F(DetectionRunTest, TheCommandDetectsOneDataPointPerIdlePassAndSkipsThoseWithoutCellPicture)
{
    CRunDoc& run = RunOfThree();
    // Cleared so that the later IsModified check proves the detection itself marked the run.
    run.SetModifiedFlag(false);
    EXPECT_EQ(run.QueryCommand(ID_CALC_ALL_DETECTION_IMAGES).m_nCheck, 0);
    ASSERT_TRUE(run.OnCmdMsg(ID_CALC_ALL_DETECTION_IMAGES));
    EXPECT_TRUE(guiding.IsDetecting(run));
    EXPECT_EQ(run.QueryCommand(ID_CALC_ALL_DETECTION_IMAGES).m_nCheck, 1);

    // Each idle pass handles one data point. The first writes only Cone0001, the second skips
    // number 2 and writes Cone0003, and the third returns false because the work is done.
    EXPECT_TRUE(guiding.OnIdle());
    EXPECT_TRUE(ConeFile(run, 1));
    EXPECT_FALSE(ConeFile(run, 3));
    EXPECT_TRUE(StatusShows("Detection images: 1 of 3"));
    EXPECT_TRUE(guiding.OnIdle());
    EXPECT_FALSE(guiding.OnIdle());
    EXPECT_FALSE(guiding.IsDetecting(run));
    EXPECT_FALSE(ConeFile(run, 2));
    EXPECT_TRUE(ConeFile(run, 3));
    EXPECT_TRUE(StatusShows("Detection images: 2 written for 3 data points"));
    EXPECT_TRUE(run.IsModified());

    CDataPointDoc* dp = nullptr;
    ASSERT_TRUE(run.GetDataPoint(3, dp));
    EXPECT_TRUE(dp->m_ConeStored);
    EXPECT_EQ(dp->m_ConeBits, 1);
    // The file holds the detection picture: white background, the disc's rim black.
    CImage cone(0, 0, true, 1);
    ASSERT_TRUE(cone.ReadBMP(run.GetRunDirectory(false) + "Cone0003.BMP", 0, true));
    // (2,2) lies far outside the disc and stays white, while (25,30) lies exactly 15 from the
    // centre, on the rim, and is black.
    EXPECT_TRUE(cone.GetBit(2, 2));
    EXPECT_FALSE(cone.GetBit(25, 30));
}

TEST_F(DetectionRunTest, StoredDetectionPicturesAreOverwrittenOnlyWhenTheUserSaysSo)
{
    struct Case {
        int answer;
        bool detecting;
        bool rewritten;  // the removed cone file of data point 1 is there again
        const char* status;
    };
    // Cancel starts nothing. With No, data point 1 counts as kept although its file was deleted,
    // so the test expects it not to be written again. Yes writes both data points that have a cell
    // picture.
    const Case cases[] = {
        {IDCANCEL, false, false, nullptr},
        {IDNO, true, false, "Detection images: 0 written for 3 data points, 2 kept"},
        {IDYES, true, true, "Detection images: 2 written for 3 data points"},
    };
    CRunDoc& run = RunOfThree();
    // Starts at -1 so the check after the call shows that the call set it.
    int skipped = -1;
    // Gives data points 1 and 3 a stored picture, which produces the "2 of 3" question below.
    ASSERT_EQ(guiding.DetectAllDataPoints(run, false, skipped), 2);
    EXPECT_EQ(skipped, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Deleted each round so that the presence of the file afterwards shows whether data point
        // 1 was computed again.
        std::filesystem::remove(run.GetRunDirectory(false) + "Cone0001.BMP");
        // Clearing the host before each round lets each round count exactly one message box.
        m_Host.Clear();
        m_Host.QueueMessageBoxAnswer(c.answer);
        run.OnCmdMsg(ID_CALC_ALL_DETECTION_IMAGES);
        ASSERT_EQ(m_Host.Messages().size(), 1u);
        EXPECT_EQ(m_Host.Messages()[0].text, "2 of 3 data points already have a detection picture.\n"
                                             "Compute them again?\n\nYes: all data points, No: only those without one");
        EXPECT_EQ(m_Host.Messages()[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(guiding.IsDetecting(run), c.detecting);
        while (guiding.OnIdle()) {
        }
        EXPECT_EQ(ConeFile(run, 1), c.rewritten);
        // The Cancel case has no status to compare.
        if (c.status) {
            EXPECT_TRUE(StatusShows(c.status));
        }
    }
}

TEST_F(DetectionRunTest, TheCommandAgainCancelsAndAClosedRunEndsTheWork)
{
    CRunDoc& run = RunOfThree();
    run.OnCmdMsg(ID_CALC_ALL_DETECTION_IMAGES);
    EXPECT_TRUE(guiding.OnIdle());
    // A second command while detecting cancels the work after one pass.
    run.OnCmdMsg(ID_CALC_ALL_DETECTION_IMAGES);
    EXPECT_FALSE(guiding.IsDetecting(run));
    EXPECT_TRUE(StatusShows("Detection images cancelled after 1 of 3"));
    EXPECT_FALSE(guiding.OnIdle());
    EXPECT_FALSE(ConeFile(run, 3));

    // Work started again ends when the run closes, and no later idle pass reports further work.
    run.OnCmdMsg(ID_CALC_ALL_DETECTION_IMAGES);
    run.OnCloseDocument();
    EXPECT_FALSE(guiding.OnIdle());
    EXPECT_FALSE(guiding.OnIdle());
}

TEST_F(DetectionRunTest, AStoredDataPointIsDetectedFromItsSixteenBitPictureAndInItsRegion)
{
    CRunDoc& run = *m_App.GetActiveRunDoc();
    std::unique_ptr<CDataPointDoc> made = DiscDataPoint();
    made->m_Params.m_CellOptimizeContrast = 1;  // the cell picture in memory becomes 8-bit for display
    CDataPointDoc* dp = made.get();
    run.AddDataPoint(std::move(made));
    ASSERT_TRUE(dp->m_pCell);
    EXPECT_EQ(dp->m_pCell->Depth(), 8);

    // Set before DetectDataPoint so that the call stops at that step.
    guiding.m_StopAfterStep = 3;
    dp->m_DetectionRegion = CRect(10, 10, 70, 50);
    // The display picture is 8-bit, but the test expects detection to reload the 16-bit picture,
    // as the depth check after it shows.
    ASSERT_TRUE(guiding.DetectDataPoint(*dp));
    EXPECT_EQ(dp->m_pCell->Depth(), 16);
    ASSERT_TRUE(dp->m_pCone);
    EXPECT_EQ(dp->m_pCone->Depth(), 1);  // written as a one-bit picture
    EXPECT_TRUE(dp->m_pCone->GetBit(5, 5));   // outside the region: white
    // (12,12) is about 33 from the disc centre, so it is background. Its black comes from the
    // region's border, not from the disc.
    EXPECT_FALSE(dp->m_pCone->GetBit(12, 12));  // inside, cropped border: black
    EXPECT_TRUE(ConeFile(run, 1));

    // Without a cell picture nothing happens.
    CDataPointDoc empty;
    EXPECT_FALSE(guiding.DetectDataPoint(empty));
    EXPECT_FALSE(empty.m_pCone);
}

}  // namespace
