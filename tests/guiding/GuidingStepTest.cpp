#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"

#include "GuidingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace guiding_test;

namespace {

class GuidingStepTest : public ::testing::Test {
protected:
    GuidingStepTest() { beam.InitialUpdate(false); }

    // The beam guiding object plays a path of the given foci.
    void Play(std::vector<std::unique_ptr<CBeamStop>> foci)
    {
        CBeamPath path;
        for (auto& focus : foci) path.AddStop(focus.release());
        beam.SetBeamPath(&path, false);
    }
    const CBeamStop& PlayedFocus(int index) const
    {
        auto it = beam.GetBeamPath()->Stops().begin();
        for (int i = 0; i < index; ++i) ++it;
        return **it;
    }
    // Feedback guiding with the detection's first two steps, on a data point of 1000 nm per pixel
    // showing a bright disc of radius 30 around pixel (100, 50): its rim is the only edge.
    std::unique_ptr<CDataPointDoc> FeedbackOnABrightDisc(LONG maxStepSize)
    {
        guiding.m_Method = CGuiding::kFeedbackGuiding;
        guiding.m_StopAfterStep = 2;
        guiding.m_MedianSize = 1;
        guiding.m_MaxStepSize = maxStepSize;
        auto dataPoint = std::make_unique<CDataPointDoc>(Params(200, 100, 1000));
        for (UINT y = 0; y < 100; ++y)
            for (UINT x = 0; x < 200; ++x)
                dataPoint->m_pCell->Set16(WORD(x), WORD(y), std::hypot(int(x) - 100, int(y) - 50) < 30 ? 30000 : 10000);
        return dataPoint;
    }
    // One guiding step, the given seconds after the previous one.
    void StepAfter(int seconds, CDataPointDoc& dataPoint, LONG elapsed = 5)
    {
        clock.AdvanceSeconds(seconds);
        guiding.GuidingStep(dataPoint, &beam, elapsed);
    }

    SimulatedBoard board;
    ScopedBoard scopedBoard{board};
    VirtualClock clock;
    ScopedClock scopedClock{clock};
    CScriptedHost host;
    CBeamGuiding beam{nullptr};
    CGuiding guiding;
};

TEST_F(GuidingStepTest, ConstantVelocityMovesAStraightLineFocusBySpeedOver600PerSecond)
{
    guiding.m_Method = CGuiding::kConstantVelocity;
    CDataPointDoc dataPoint(Params(400, 200, 1));
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({100, 50}, {100, 0}, 1));
    foci.back()->m_Speed = 600;
    Play(std::move(foci));
    StepAfter(60, dataPoint, 5);  // the cycle's elapsed time does not count here
    EXPECT_EQ(PlayedFocus(0).m_Position, CPoint(160, 50));
    ASSERT_TRUE(dataPoint.m_pLaserPath);
    EXPECT_EQ((*dataPoint.m_pLaserPath->Stops().begin())->m_Position, CPoint(160, 50));
    EXPECT_EQ(guiding.GetLastStepTime(), CTime::GetCurrentTime());
}

TEST_F(GuidingStepTest, ConstantVelocityRefusesColumnZeroAndTheWidth)
{
    guiding.m_Method = CGuiding::kConstantVelocity;
    CDataPointDoc dataPoint(Params(400, 200, 1));
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({340, 50}, {100, 0}, 1));   // to x = 400, the width
    foci.push_back(Focus({60, 70}, {-100, 0}, 1));   // to x = 0
    foci.push_back(Focus({339, 90}, {100, 0}, 1));   // to x = 399, the last column
    for (auto& focus : foci) focus->m_Speed = 600;
    Play(std::move(foci));
    StepAfter(60, dataPoint);
    EXPECT_EQ(PlayedFocus(0).m_Position, CPoint(340, 50));
    EXPECT_EQ(PlayedFocus(1).m_Position, CPoint(60, 70));
    EXPECT_EQ(PlayedFocus(2).m_Position, CPoint(399, 90));
    // What the user sees in the status bar (60 nm: 0.1 micrometres).
    EXPECT_EQ(guiding.GetLastOutcome(), "Guiding: focus 1 stays; focus 2 stays; focus 3 moved 0.1 \xB5m");
}

TEST_F(GuidingStepTest, ConstantVelocityAlongADrawnPathReanchorsTheFocusOnIt)
{
    guiding.m_Method = CGuiding::kConstantVelocity;
    CDataPointDoc dataPoint(Params(400, 200, 1000));
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({20000, 100000}, {0, 600}, 1000));
    foci.back()->m_Points = {{20000, 100000}, {20000, 20000}};  // straight up
    foci.back()->m_Speed = 36000;                              // 3600 nm, 3.6 pixels, per minute
    Play(std::move(foci));
    StepAfter(60, dataPoint);
    const CBeamStop& focus = PlayedFocus(0);
    EXPECT_EQ(focus.m_Position, CPoint(20000, 96400));  // 3.6 pixels up
    // Re-anchored: the direction follows the path, keeping speed = 6 × |direction|.
    EXPECT_EQ(focus.m_Direction, CPoint(0, -6000));
}

// Growth cones move a fraction of a pixel per cycle: truncated to whole pixels, or re-anchored to the
// nearest path sample, such a focus never moved (or stepped back and stuck on a drawn path).
TEST_F(GuidingStepTest, ConstantVelocityLostEveryMoveSmallerThanAPixel)
{
    guiding.m_Method = CGuiding::kConstantVelocity;
    CDataPointDoc dataPoint(Params(400, 200, 1000));
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({20000, 50000}, {600, 0}, 1000));  // a straight line to the right
    foci.push_back(Focus({20000, 180000}, {0, -600}, 1000));
    // A drawn path straight up, sampled 4 pixels apart.
    foci.back()->m_Points = {{20000, 180000}, {20000, 20000}};
    for (auto& focus : foci) focus->m_Speed = 3000;  // 60 s: 300 nm, 0.3 pixel, per step
    Play(std::move(foci));
    const CPoint pathStart = PlayedFocus(1).m_Position;
    for (int step = 0; step < 10; ++step) StepAfter(60, dataPoint);

    EXPECT_NEAR(PlayedFocus(0).m_Position.x, 23000, 10);
    EXPECT_EQ(PlayedFocus(0).m_Position.y, 50000);
    const CPoint onPath = PlayedFocus(1).m_Position;
    EXPECT_EQ(onPath.x, 20000);
    EXPECT_NEAR(pathStart.y - onPath.y, 3000, 10);
}

TEST_F(GuidingStepTest, TheMovedPathGoesToTheBeamAndACopyWithTheBeamStateToTheDataPoint)
{
    guiding.m_Method = CGuiding::kConstantVelocity;
    CAcquisitionParams params = Params(400, 200, 250);
    params.m_CellBinning = 2;
    params.m_Width = 800;
    params.m_Height = 400;
    params.m_XOrigin = 10;
    params.m_YOrigin = 20;
    CDataPointDoc dataPoint(params);
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({1000, 1000}, {0, 0}, 500));
    Play(std::move(foci));
    beam.SetBeamOn(true);
    StepAfter(5, dataPoint);
    const CBeamPath& played = *beam.GetBeamPath();
    EXPECT_EQ(played.m_Scale, 2);
    EXPECT_EQ(played.m_Origin, CPoint(20, 40));
    // 400 × 200 pixels of 500 nm, halved.
    EXPECT_EQ(played.m_HalfSize, CPoint(100000, 50000));
    ASSERT_TRUE(dataPoint.m_pLaserPath);
    EXPECT_TRUE(dataPoint.m_pLaserPath->m_BeamOn);
    EXPECT_EQ(dataPoint.m_pLaserPath->m_HalfSize, CPoint(100000, 50000));
    EXPECT_NE(dataPoint.m_pLaserPath.get(), beam.GetBeamPath());
}

TEST_F(GuidingStepTest, NoGuidingMovesNothingAndPlacesTheBeamsOwnPath)
{
    guiding.m_Method = CGuiding::kNoGuiding;
    CDataPointDoc dataPoint(Params(400, 200, 1));
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({100, 50}, {100, 0}, 1));
    foci.back()->m_Speed = 600;
    Play(std::move(foci));
    const CBeamPath* held = beam.GetBeamPath();
    StepAfter(60, dataPoint);
    EXPECT_EQ(beam.GetBeamPath(), held);  // not replaced
    EXPECT_EQ(PlayedFocus(0).m_Position, CPoint(100, 50));
    EXPECT_EQ(held->m_HalfSize, CPoint(200, 100));
    ASSERT_TRUE(dataPoint.m_pLaserPath);
    EXPECT_FALSE(dataPoint.m_pLaserPath->m_BeamOn);
}

TEST_F(GuidingStepTest, FeedbackGuidingDetectsMovesEveryFocusAndStoresABinaryDetectionPicture)
{
    const std::unique_ptr<CDataPointDoc> disc = FeedbackOnABrightDisc(100000);
    CDataPointDoc& dataPoint = *disc;
    // The disc's rim lies 20 pixels right of the focus and 15 left of the other.
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({50000, 50000}, {600, 0}, 1000));
    foci.push_back(Focus({145000, 50000}, {-600, 0}, 1000));
    Play(std::move(foci));
    StepAfter(60, dataPoint, 60);
    ASSERT_TRUE(dataPoint.m_pCone);
    EXPECT_EQ(dataPoint.m_pCone->Depth(), 1);
    // Each focus moved to the white rim in front of it.
    const CBeamStop& first = PlayedFocus(0);
    const CBeamStop& second = PlayedFocus(1);
    EXPECT_GT(first.m_Position.x, 65000);
    EXPECT_LT(first.m_Position.x, 71000);
    EXPECT_LT(second.m_Position.x, 135000);
    EXPECT_GT(second.m_Position.x, 129000);
    EXPECT_EQ(first.m_Direction.y, 0);
    EXPECT_EQ(first.m_Direction.x, 10);
}

TEST_F(GuidingStepTest, TheOutcomeSaysWhyAFeedbackFocusStayed)
{
    // The rim lies farther than the largest step, 1 micrometre, from the focus.
    const std::unique_ptr<CDataPointDoc> disc = FeedbackOnABrightDisc(1000);
    CDataPointDoc& dataPoint = *disc;
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({50000, 50000}, {600, 0}, 1000));
    Play(std::move(foci));
    StepAfter(60, dataPoint, 60);
    EXPECT_EQ(PlayedFocus(0).m_Position, CPoint(50000, 50000));
    const CString outcome = guiding.GetLastOutcome();
    EXPECT_EQ(outcome.rfind("Guiding: focus 1 stays: Advance ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find(" bigger than allowed (1.0)"), CString::npos) << outcome;
}

TEST_F(GuidingStepTest, FeedbackGuidingWithASurroundingDetectsAroundTheFociOfTheBeam)
{
    // A negative threshold with box radius 0 whitens every processed pixel: the white squares show
    // the regions, 10 pixels each way around each focus.
    guiding.m_Method = CGuiding::kFeedbackGuiding;
    guiding.m_StopAfterStep = 2;
    guiding.m_MedianSize = 0;
    guiding.m_MedianLevel = -100;
    guiding.m_ExaminedSurrounding = 10;
    CDataPointDoc dataPoint(Params(200, 100, 1000));
    // Something for the mean in each region.
    dataPoint.m_pCell->Set16(30, 30, 20000);
    dataPoint.m_pCell->Set16(150, 90, 20000);
    std::vector<std::unique_ptr<CBeamStop>> foci;
    foci.push_back(Focus({30000, 30000}, {600, 0}, 1000));
    foci.push_back(Focus({150000, 95000}, {600, 0}, 1000));
    Play(std::move(foci));
    StepAfter(60, dataPoint, 60);
    const CImage& cone = *dataPoint.m_pCone;
    auto white = [&](int x, int y) { return cone.GetBit(WORD(x), WORD(y)); };
    EXPECT_TRUE(white(20, 20));
    EXPECT_TRUE(white(39, 39));
    EXPECT_FALSE(white(40, 30));
    EXPECT_FALSE(white(19, 30));
    EXPECT_TRUE(white(140, 85));
    EXPECT_TRUE(white(159, 99));  // clipped at the bottom
    EXPECT_FALSE(white(160, 90));
    EXPECT_FALSE(white(100, 50));
}

TEST_F(GuidingStepTest, DetectionStoppingAfterStepZeroLeavesTheOldDetectionPicture)
{
    guiding.m_StopAfterStep = 0;
    CDataPointDoc dataPoint(Params(200, 100, 1000));
    dataPoint.m_pCone = std::make_unique<CImage>(200, 100, true, 8);
    dataPoint.m_pCone->Set8(3, 4, 255);
    const CImage* old = dataPoint.m_pCone.get();
    guiding.CalcDetectionImage(dataPoint, nullptr);
    guiding.CalcDetectionImageInRect(dataPoint, 10, 10, 50, 50);
    ASSERT_EQ(dataPoint.m_pCone.get(), old);
    EXPECT_EQ(old->Get8(3, 4), 255);
    EXPECT_EQ(old->Get8(3, 5), 0);
}

TEST_F(GuidingStepTest, WithoutALaserPathOnlyTheTimeIsNoted)
{
    CDataPointDoc dataPoint(Params(200, 100, 1000));
    StepAfter(30, dataPoint);
    EXPECT_FALSE(dataPoint.m_pLaserPath);
    EXPECT_FALSE(dataPoint.m_pCone);
    EXPECT_EQ(guiding.GetLastStepTime(), CTime::GetCurrentTime());
    guiding.GuidingStep(dataPoint, nullptr, 5);
    EXPECT_FALSE(dataPoint.m_pLaserPath);
}

}  // namespace
