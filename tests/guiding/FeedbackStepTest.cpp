#include "guiding/Guiding.h"
#include "imaging/SmoothCurve.h"

#include "GuidingTestSupport.h"
#include "imaging/PictureTestSupport.h"

#include <gtest/gtest.h>

using namespace guiding_test;

namespace {

// Pictures of 200 × 100 pixels of 1000 nm: a pixel is a micrometre.
constexpr LONG kNm = 1000;

class FeedbackStepTest : public ::testing::Test {
protected:
    FeedbackStepTest() : dataPoint(Params(200, 100, kNm))
    {
        guiding.m_MaxStepSize = 10000;  // 10 pixels
    }

    template <typename Black>
    void SetDetection(Black black)
    {
        dataPoint.m_pCone = Detection(200, 100, black);
    }

    CGuiding guiding;
    CDataPointDoc dataPoint;
};

TEST_F(FeedbackStepTest, ABlackGuideLineHasNoEdgeAndTheFocusStays)
{
    SetDetection([](int, int) { return true; });
    guiding.m_MaxStepSize = 1000000;
    auto focus = Focus({50000, 50000}, {1, 0}, kNm);
    focus->m_Direction = {500, 0};
    EXPECT_EQ(guiding.FeedbackStep(dataPoint, *focus, 60), "no growth front on its guide line");
    EXPECT_EQ(focus->m_Position, CPoint(50000, 50000));
    EXPECT_EQ(focus->m_Direction, CPoint(500, 0));
    EXPECT_EQ(focus->m_AuxInt, 0);
    EXPECT_EQ(focus->m_InitialDirection, CPoint(1, 0));
    ASSERT_TRUE(focus->m_pMarkers);
    EXPECT_TRUE(focus->m_pMarkers->empty());
    EXPECT_TRUE(dataPoint.m_Messages.empty());
}

TEST_F(FeedbackStepTest, TheNearerBackwardEdgeWinsOverAFartherForwardOne)
{
    // From pixel 50 the picture turns white 5 pixels ahead and 3 pixels behind (pixel 47).
    SetDetection([](int x, int) { return x > 47 && x < 55; });
    auto focus = Focus({50000, 50000}, {1, 0}, kNm);
    guiding.FeedbackStep(dataPoint, *focus, 60);
    EXPECT_EQ(focus->m_Position, CPoint(47000, 50000));
    // 600 / 60 s: length 10, against the move.
    EXPECT_EQ(focus->m_Direction, CPoint(-10, 0));
    EXPECT_EQ(focus->m_AuxInt, -2100);  // grown distance: the edge was found 2.1 pixels back
    EXPECT_EQ(focus->m_InitialDirection, CPoint(1000, 0));
}

TEST_F(FeedbackStepTest, EdgesAtEqualDistancesGoForward)
{
    // Diagonally from (50, 50): the walk reaches row 51 ahead and column 48 behind at the same step.
    SetDetection([](int x, int y) { return y < 51 && x > 48; });
    auto focus = Focus({50000, 50000}, {1, 1}, kNm);
    guiding.FeedbackStep(dataPoint, *focus, 60);
    EXPECT_EQ(focus->m_Position, CPoint(51000, 51000));
    // 600 / 60 s along (1, 1): each component truncated from 7.07.
    EXPECT_EQ(focus->m_Direction, CPoint(7, 7));
    EXPECT_EQ(focus->m_InitialDirection, CPoint(707, 707));
}

TEST_F(FeedbackStepTest, AnAdvanceBeyondTheMaximumIsReportedAndTheFocusStays)
{
    // The guide line starts one beam advance (2 µm) behind the focus, at pixel 50; the edge lies
    // 3 pixels (3 µm) ahead of it.
    SetDetection([](int x, int) { return x < 53; });
    guiding.m_BeamAdvance = 2000;
    guiding.m_MaxStepSize = 1000;
    auto focus = Focus({52000, 50000}, {600, 0}, kNm);
    // Why the focus stays goes to the data point's messages and back to the guiding step.
    EXPECT_EQ(guiding.FeedbackStep(dataPoint, *focus, 60), "Advance 3.0 bigger than allowed (1.0)");
    EXPECT_EQ(dataPoint.m_Messages, "Advance 3.0 bigger than allowed (1.0)");
    EXPECT_EQ(focus->m_Position, CPoint(52000, 50000));
    EXPECT_EQ(focus->m_Direction, CPoint(600, 0));
    // The grown distance is measured all the same.
    EXPECT_EQ(focus->m_AuxInt, 3000);
}

TEST_F(FeedbackStepTest, AMoveWithinTheMaximumGoesOneBeamAdvanceBeyondTheEdge)
{
    SetDetection([](int x, int) { return x < 53; });
    guiding.m_BeamAdvance = 2000;
    auto focus = Focus({52000, 50000}, {600, 0}, kNm);
    EXPECT_EQ(guiding.FeedbackStep(dataPoint, *focus, 30), "");
    EXPECT_TRUE(dataPoint.m_Messages.empty());
    EXPECT_EQ(focus->m_Position, CPoint(55000, 50000));
    EXPECT_EQ(focus->m_Direction, CPoint(20, 0));  // 600 / 30 s
}

TEST_F(FeedbackStepTest, ATipThatGrewLessThanAPixelNoLongerStopsAStraightGuideLineForGood)
{
    // The guide line starts 2.5 pixels behind the focus, at pixel 52; the picture turns white at 53,
    // where it turned white at the last step: the focus stays where it is.
    guiding.m_BeamAdvance = 2500;
    auto focus = Focus({55000, 50000}, {600, 0}, kNm);
    SetDetection([](int x, int) { return x < 53; });
    guiding.FeedbackStep(dataPoint, *focus, 60);
    EXPECT_EQ(focus->m_Position, CPoint(55000, 50000));
    EXPECT_EQ(focus->m_Direction, CPoint(600, 0));
    // So it follows when the tip has grown on by three pixels.
    SetDetection([](int x, int) { return x < 56; });
    guiding.FeedbackStep(dataPoint, *focus, 60);
    EXPECT_EQ(focus->m_Position, CPoint(58000, 50000));
    EXPECT_EQ(focus->m_Direction, CPoint(10, 0));
}

TEST_F(FeedbackStepTest, TheTipOutlineWithinItsCircleGivesACurveAndTheCellAreaIsTheFillCount)
{
    // A black 11 × 11 square around the focus; the edge is found at column 56.
    SetDetection([](int x, int y) { return x >= 45 && x <= 55 && y >= 45 && y <= 55; });
    const CImage before = *dataPoint.m_pCone;
    auto focus = Focus({52000, 50000}, {1, 0}, kNm);
    focus->m_Range = 40000;  // radius 30 pixels: the outline never leaves it
    focus->m_Degree = 2;
    guiding.FeedbackStep(dataPoint, *focus, 60);
    ASSERT_TRUE(focus->m_pMarkers);
    EXPECT_EQ(focus->m_pMarkers->size(), 41u);  // the 40 outline pixels, one taken twice
    ASSERT_TRUE(focus->m_pCurve);
    EXPECT_EQ(focus->m_pCurve->m_Degree, 2);
    // The new initial direction is the normal of the tip curve, turned not to point backward.
    const CPoint normal = focus->m_pCurve->Normal(0);
    EXPECT_TRUE(focus->m_InitialDirection == normal || focus->m_InitialDirection == CPoint(-normal.x, -normal.y));
    EXPECT_GE(focus->m_InitialDirection.x, 0);
    // 1 + the 220 adjacent pairs of the square, times a square micrometre.
    EXPECT_DOUBLE_EQ(focus->m_AuxB, 221e6);
    EXPECT_TRUE(picture_test::SamePicture(*dataPoint.m_pCone, before)) << "the detection picture was painted";
}

TEST_F(FeedbackStepTest, OnADrawnPathTheAxonIsCutAcrossItsStartAndMeasuredBeyondTheCut)
{
    // The axon: black rows 44..55 from column 20 to 100; the path runs along row 50 from column 30
    // to 120, the focus near the end of the axon.
    SetDetection([](int x, int y) { return x >= 20 && x <= 100 && y >= 44 && y <= 55; });
    auto focus = Focus({96000, 50000}, {600, 0}, kNm);
    focus->m_Points = {{30000, 50000}, {120000, 50000}};
    focus->m_Speed = 3600;
    guiding.FeedbackStep(dataPoint, *focus, 60);

    EXPECT_EQ(focus->m_Position, CPoint(101000, 50000));
    EXPECT_GT(focus->m_AuxInt, 70000);
    EXPECT_LT(focus->m_AuxInt, 72000);
    // The cut at column 30 stops at the white rows 43 and 56; its middle replaces the first point.
    EXPECT_EQ(focus->m_StepStart, CPoint(30000, 56000));
    EXPECT_EQ(focus->m_StepEnd, CPoint(30000, 43000));
    EXPECT_EQ(focus->m_Aux, CPoint(30000, 49000));
    EXPECT_EQ(focus->m_Points.front(), CPoint(30000, 49000));
    // Cell: the 81 × 12 block, 1 + 1851 pairs; axon: the 70 × 12 block beyond the cut, 1 + 1598 pairs.
    EXPECT_DOUBLE_EQ(focus->m_AuxB, 1852e6);
    EXPECT_DOUBLE_EQ(focus->m_AuxA, 1599e6);
}

TEST_F(FeedbackStepTest, TheDataExtractionSwitchesLeaveTheAreasAlone)
{
    SetDetection([](int x, int y) { return x >= 20 && x <= 100 && y >= 44 && y <= 55; });
    guiding.m_CellArea = false;
    guiding.m_AxonArea = false;
    auto focus = Focus({96000, 50000}, {600, 0}, kNm);
    focus->m_Points = {{30000, 50000}, {120000, 50000}};
    focus->m_AuxA = 5;
    focus->m_AuxB = 6;
    guiding.FeedbackStep(dataPoint, *focus, 60);
    EXPECT_EQ(focus->m_Position, CPoint(101000, 50000));
    EXPECT_EQ(focus->m_AuxA, 5);
    EXPECT_EQ(focus->m_AuxB, 6);
    EXPECT_EQ(focus->m_Points.front(), CPoint(30000, 50000));
}

TEST_F(FeedbackStepTest, WithoutADetectionPictureOrElapsedTimeNothingBreaks)
{
    auto focus = Focus({50000, 50000}, {1, 0}, kNm);
    guiding.FeedbackStep(dataPoint, *focus, 60);  // no detection picture: nothing at all
    EXPECT_FALSE(focus->m_pMarkers);
    EXPECT_EQ(focus->m_Position, CPoint(50000, 50000));

    // No time between the pictures: the focus moves, its direction is kept.
    SetDetection([](int x, int) { return x > 47 && x < 55; });
    guiding.FeedbackStep(dataPoint, *focus, 0);
    EXPECT_EQ(focus->m_Position, CPoint(47000, 50000));
    EXPECT_EQ(focus->m_Direction, CPoint(1, 0));

    // A focus without direction looks nowhere.
    auto still = Focus({50000, 50000}, {0, 0}, kNm);
    guiding.m_MaxStepSize = 0;
    guiding.FeedbackStep(dataPoint, *still, 60);
    EXPECT_EQ(still->m_Position, CPoint(50000, 50000));
}

}  // namespace
