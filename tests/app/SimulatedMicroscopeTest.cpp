// Play on the virtual clock with the simulated devices: the laser picture of a cycle shows the spot where
// the calibration puts the focus, and the guiding loop steers the growth cone of a living sample: feedback
// guiding turns it toward the side the laser holds (the same neuron, same seed, grows on unturned with the
// beam off), constant velocity runs the laser ahead along a drawn path and the cone follows it, and a
// stored run, reopened, keeps its measurements while its detection pictures show the neurite grow.

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "app/StartEnvironment.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "datapoint/DataPointDoc.h"
#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "platform/Clock.h"
#include "platform/SimulatedScene.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPicturesStoredEvery = 50;  // data points, in stored runs

// One recorded loop: a living neuron (seed), a drawn path from its growth cone turned by angle from
// its heading, the focus on the path one beam advance ahead of the cone's front, the guiding method
// and the beam on or off, for cycles data points of 5 s.
struct LoopSetup {
    uint32_t seed = 4;
    double angle = 0;  // rad
    bool beamOn = true;
    int cycles = 300;  // 25 minutes
    int method = CGuiding::kFeedbackGuiding;
    bool store = false;  // data points and pictures written to the run's files
    bool drawnPath = true;  // else the focus guides along the straight line in its direction
};

// The cell and axon areas (nm^2) the feedback step measured, as a data point's laser path holds them.
struct Areas {
    double cell = 0, axon = 0;
};

std::vector<Areas> MeasuredAreas(CRunDoc& run)
{
    std::vector<Areas> areas;
    for (int n = 1; n <= run.GetDataPointCount(); ++n) {
        CDataPointDoc* dataPoint = nullptr;
        Areas measured;
        if (run.GetDataPoint(n, dataPoint) && dataPoint && dataPoint->m_pLaserPath)
            for (const CBeamStop* focus : dataPoint->m_pLaserPath->Stops()) measured = {focus->m_AuxB, focus->m_AuxA};
        areas.push_back(measured);
    }
    return areas;
}

struct LoopResult {
    LivingSample::Neuron start;
    LivingSample::Neuron end;
    int dataPoints = 0;
    // At every data point: the cone's front and the focus (stage um), and the focus's direction.
    std::vector<SamplePoint> fronts, foci;
    std::vector<CPoint> directions;
    std::vector<Areas> areas;  // of every data point
    CString runFile;           // with store: the run's file, written when the program ended
};

// The distance (um) of p from the straight line through from at angle.
double DistanceFromLine(const SamplePoint& p, const SamplePoint& from, double angle)
{
    return std::fabs(-(p.x - from.x) * std::sin(angle) + (p.y - from.y) * std::cos(angle));
}

class SimulatedMicroscopeTest : public ::testing::Test, protected StartEnvironment {
protected:
    LoopResult Record(const LoopSetup& setup)
    {
        SimulatedScene scene;
        ScopedScene useScene(scene);
        scene.SetSample(LivingSample({}, setup.seed));
        LoopResult result;
        result.start = scene.Sample().Neurons()[0];

        CMorvaxApp app;
        app.m_SaveParametersAtExit = false;
        EXPECT_TRUE(app.InitInstance());
        // Runs that are not reopened live in memory: writing them costs most of a cycle.
        app.m_StoreDataPoints = setup.store;
        CAcquisitionParams& params = app.GetAcquisition()->m_Params;
        // A window around the neuron and room to grow.
        params.m_XOrigin = 1400;
        params.m_YOrigin = 630;
        params.m_Width = 800;
        params.m_Height = 400;
        params.m_StoreCycle = kPicturesStoredEvery - 1;
        CGuiding& guiding = *app.GetGuiding();
        guiding.m_Method = setup.method;
        guiding.m_BeamAdvance = 1000;
        guiding.m_MaxStepSize = 3000;  // the first step finds the detected front

        // A drawn path from the growth cone, turned by angle from its heading, and the focus on it
        // one beam advance ahead of the cone's front, as a user sets them before pressing Play.
        const LivingSample::Neuron& cone = result.start;
        const double lineAngle = cone.heading + setup.angle;
        auto along = [&](double um) {
            return SamplePoint{cone.cone.x + um * std::cos(lineAngle), cone.cone.y + um * std::sin(lineAngle)};
        };
        const double nmPerPixel = params.m_NmPerPixel.cx;
        auto toPicture = [&](const SamplePoint& um) {
            return CPoint(LONG(std::lround(um.x * 1000 - params.m_XOrigin * nmPerPixel)),
                          LONG(std::lround(um.y * 1000 - params.m_YOrigin * nmPerPixel)));
        };
        auto toStage = [&](CPoint nm) {
            return SamplePoint{(nm.x + params.m_XOrigin * nmPerPixel) / 1000,
                               (nm.y + params.m_YOrigin * nmPerPixel) / 1000};
        };
        const CPoint direction(LONG(std::lround(1000 * std::cos(lineAngle))),
                               LONG(std::lround(1000 * std::sin(lineAngle))));
        const double frontUm = cone.parameters.coneRadius + cone.parameters.filopodiumLength;
        auto* focus = new CBeamStop(toPicture(along(frontUm + guiding.m_BeamAdvance / 1000.0)),
                                    direction, CPoint(1000, 1000), app.GetBeamStopTemplate());
        // Drawn in the data point view: one unit of the path is one picture pixel.
        focus->m_UnitSize = CPoint(params.m_NmPerPixel.cx, params.m_NmPerPixel.cy);
        if (setup.drawnPath) focus->m_Points = {toPicture(along(0)), toPicture(along(60))};
        // Constant velocity runs at the growth speed: the speed is taken per 600 s.
        focus->m_Speed = LONG(std::lround(cone.parameters.growthSpeed * 1000 / 6));
        CBeamPath path;
        path.AddStop(focus);
        CBeamGuiding& beam = *app.GetBeamGuiding();
        beam.SetBeamPath(&path, true);
        beam.SetBeamOn(setup.beamOn);

        CRunDoc* run = app.GetActiveRunDoc();
        EXPECT_NE(run, nullptr);
        if (!run) return result;
        app.TogglePlay();
        while (run->GetDataPointCount() < setup.cycles) {
            const CTime due = app.GetAcquisition()->GetNextCycleTime();
            const int before = run->GetDataPointCount();
            app.OnIdle(0);
            if (run->GetDataPointCount() != before) {
                result.fronts.push_back(scene.Sample().Neurons()[0].Front());
                const CBeamStop& moved = **beam.GetBeamPath()->Stops().begin();
                result.foci.push_back(toStage(moved.m_Position));
                result.directions.push_back(moved.m_Direction);
            }
            if (app.GetAcquisition()->GetNextCycleTime() == due) WaitMs(100);
        }
        app.TogglePlay();
        result.dataPoints = run->GetDataPointCount();
        result.end = scene.Sample().Neurons()[0];
        result.areas = MeasuredAreas(*run);
        if (setup.store) result.runFile = CRunDoc::GetRunFileName(run->GetRunDirectory(false));
        return result;
    }
};

TEST_F(SimulatedMicroscopeTest, FeedbackGuidingTurnsTheConeTowardTheSideTheLaserHolds)
{
    const int cycles = 300;  // 25 minutes of 5 s cycles
    const double angle = 15 * kPi / 180;
    const LoopResult guided = Record({4, angle, true, cycles});
    const LoopResult unguided = Record({4, angle, false, cycles});
    ASSERT_EQ(guided.dataPoints, cycles);
    ASSERT_EQ(unguided.dataPoints, cycles);
    // The same seed wanders alike: the difference is the laser's. Seen from the cone's middle the
    // focus starts at least the path's angle to that side and the beam acts for more than half of
    // each cycle (it is off for the cell picture and dim for the laser picture); as the cone turns
    // toward the path that angle shrinks, to about half on average over the run.
    const double hours = cycles * 5 / 3600.0;
    const NeuronParameters p;
    const double turned = guided.end.heading - unguided.end.heading;
    EXPECT_GT(turned, p.turnRate * 0.5 * std::sin(angle) / 2 * hours);
    // The guided cone ends nearer the drawn path.
    auto offPath = [&](const LoopResult& r) {
        return DistanceFromLine(r.end.cone, r.start.cone, r.start.heading + angle);
    };
    EXPECT_LT(offPath(guided), offPath(unguided));
    EXPECT_NEAR(guided.end.grown, p.growthSpeed * hours, 0.1);
    // The areas the feedback step measures grow with the neurite: by about its width times the
    // length grown (2 um x 12.5 um), well above the detection's noise.
    ASSERT_EQ(guided.areas.size(), size_t(cycles));
    EXPECT_GT(guided.areas.back().cell - guided.areas[1].cell, 0.5 * p.neuriteWidth * guided.end.grown * 1e6);
    EXPECT_GT(guided.areas.back().axon - guided.areas[1].axon, 0.5 * p.neuriteWidth * guided.end.grown * 1e6);
}

TEST_F(SimulatedMicroscopeTest, ConstantVelocityRunsTheLaserAheadAlongThePathAndTheTipFollows)
{
    LoopSetup setup;
    setup.method = CGuiding::kConstantVelocity;
    setup.angle = 20 * kPi / 180;
    const LoopResult guided = Record(setup);
    setup.beamOn = false;
    const LoopResult unguided = Record(setup);
    ASSERT_EQ(guided.dataPoints, setup.cycles);
    ASSERT_EQ(unguided.dataPoints, setup.cycles);

    const NeuronParameters p;
    const double hours = setup.cycles * 5 / 3600.0;
    const double frontUm = p.coneRadius + p.filopodiumLength;
    // A cone that did not turn would end farther from the path than the laser reaches.
    ASSERT_GT((frontUm + p.growthSpeed * hours) * std::sin(setup.angle), p.reach);

    const LivingSample::Neuron& start = guided.start;
    const double lineAngle = start.heading + setup.angle;
    auto alongPath = [&](const SamplePoint& q) {
        return (q.x - start.cone.x) * std::cos(lineAngle) + (q.y - start.cone.y) * std::sin(lineAngle);
    };
    auto farthestFromPath = [&](const LoopResult& r) {
        double farthest = 0;
        for (const SamplePoint& front : r.fronts)
            farthest = std::max(farthest, DistanceFromLine(front, start.cone, lineAngle));
        return farthest;
    };
    // The laser runs on the path at the growth speed, ahead of the tip at every cycle; truncating the
    // new place to whole nanometres loses less than 2 nm a cycle.
    for (size_t i = 0; i < guided.fronts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_LT(DistanceFromLine(guided.foci[i], start.cone, lineAngle), 0.5);
        ASSERT_GT(alongPath(guided.foci[i]), alongPath(guided.fronts[i]));
    }
    const double run = alongPath(guided.foci.back()) - alongPath(guided.foci.front());
    EXPECT_NEAR(run, p.growthSpeed * (setup.cycles - 1) * 5 / 3600.0, setup.cycles * 0.002);
    // The cone turns after it. The wander alone moves a free cone's front sideways by about
    // growth speed x wander x T^1.5 / sqrt(3) over a run of T hours (1.4 um here): the laser holds the
    // front within its reach of the path, give or take three of those, and nearer the path than the
    // same neuron (same wander) with the beam off.
    const double wanderAside = p.growthSpeed * p.wander * std::pow(hours, 1.5) / std::sqrt(3.0);
    EXPECT_LT(farthestFromPath(guided), p.reach + 3 * wanderAside);
    EXPECT_LT(farthestFromPath(guided), farthestFromPath(unguided));
}

TEST_F(SimulatedMicroscopeTest, FeedbackGuidingAlongAStraightLineDoesNotStopWhenTheTipGrowsLessThanAPixel)
{
    // 30 um/h is 42 nm in a cycle of 5 s, a sixth of a 277 nm pixel: most cycles find the tip in the
    // pixel where it was, and the focus stays there. It keeps its direction, which is its guide line,
    // and moves on when the tip has grown into the next pixel.
    LoopSetup setup;
    setup.drawnPath = false;
    const LoopResult r = Record(setup);
    ASSERT_EQ(r.dataPoints, setup.cycles);
    for (size_t i = 0; i < r.directions.size(); ++i) ASSERT_NE(r.directions[i], CPoint(0, 0)) << i;
    auto same = [](const SamplePoint& a, const SamplePoint& b) { return a.x == b.x && a.y == b.y; };
    size_t stayed = 1;
    while (stayed < r.foci.size() && !same(r.foci[stayed], r.foci[stayed - 1])) ++stayed;
    ASSERT_LT(stayed, r.foci.size()) << "the focus never stayed";
    EXPECT_TRUE(std::any_of(r.foci.begin() + stayed, r.foci.end(),
                            [&](const SamplePoint& focus) { return !same(focus, r.foci[stayed]); }));
}

TEST_F(SimulatedMicroscopeTest, AReopenedRunKeepsItsAreasAndItsDetectionPicturesShowTheNeuriteGrow)
{
    LoopSetup setup;
    setup.angle = 15 * kPi / 180;
    setup.store = true;
    const LoopResult recorded = Record(setup);
    ASSERT_EQ(recorded.dataPoints, setup.cycles);
    ASSERT_FALSE(recorded.runFile.empty());

    // Opened from its file by a program started anew, as the user opens a run.
    CMorvaxApp app;
    app.m_SaveParametersAtExit = false;
    ASSERT_TRUE(app.InitInstance());
    auto* run = DynamicDowncast<CRunDoc>(app.OpenDocumentFile(recorded.runFile.c_str()));
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->GetDataPointCount(), setup.cycles);

    // The areas measured while recording come back from the files as they were, grown with the neurite.
    const NeuronParameters p;
    const double grown = recorded.end.grown;
    const std::vector<Areas> reopened = MeasuredAreas(*run);
    ASSERT_EQ(reopened.size(), recorded.areas.size());
    for (size_t i = 0; i < reopened.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(reopened[i].cell, recorded.areas[i].cell);
        ASSERT_EQ(reopened[i].axon, recorded.areas[i].axon);
    }
    EXPECT_GT(reopened.back().cell - reopened[1].cell, 0.5 * p.neuriteWidth * grown * 1e6);
    EXPECT_GT(reopened.back().axon - reopened[1].axon, 0.5 * p.neuriteWidth * grown * 1e6);

    // "Calc all detection images" computes the pictures of the data points whose cell pictures were
    // stored. The whole picture is examined: its black pixels are the cell, which
    // grows by at least half the neurite's width times the length grown between two of them.
    ASSERT_TRUE(run->OnCmdMsg(ID_CALC_ALL_DETECTION_IMAGES));
    while (app.GetGuiding()->OnIdle()) {
    }
    std::vector<double> cellAreas;  // um^2
    for (int n = 1; n <= run->GetDataPointCount(); ++n) {
        CDataPointDoc* dataPoint = nullptr;
        ASSERT_TRUE(run->GetDataPoint(n, dataPoint) && dataPoint);
        ASSERT_EQ(dataPoint->m_ConeStored, n % kPicturesStoredEvery == 0) << n;
        if (!dataPoint->m_ConeStored) continue;
        const CImage* detection = dataPoint->GetConeImage();
        ASSERT_TRUE(detection);
        size_t black = 0;
        for (UINT y = 0; y < detection->Height(); ++y)
            for (UINT x = 0; x < detection->Width(); ++x) {
                WORD v = 0;
                detection->GetPixel16(WORD(x), WORD(y), v);
                black += v == 0;
            }
        const double umPerPixel = dataPoint->PixelToNmLength(1) / 1000;
        cellAreas.push_back(black * umPerPixel * umPerPixel);
    }
    ASSERT_EQ(cellAreas.size(), size_t(setup.cycles / kPicturesStoredEvery));
    const double grownBetween = p.growthSpeed * kPicturesStoredEvery * 5 / 3600.0;
    for (size_t i = 1; i < cellAreas.size(); ++i)
        EXPECT_GT(cellAreas[i] - cellAreas[i - 1], 0.5 * p.neuriteWidth * grownBetween) << "picture " << i + 1;
}

TEST_F(SimulatedMicroscopeTest, TheLaserPictureOfACycleShowsTheSpotWhereTheCalibrationPutsTheFocus)
{
    CMorvaxApp app;
    app.m_SaveParametersAtExit = false;
    ASSERT_TRUE(app.InitInstance());
    const CAcquisitionParams& params = app.GetAcquisition()->m_Params;  // laser binning 2
    const CPoint position(300000, 150000);
    CBeamPath path;
    path.AddStop(new CBeamStop(position, CPoint(1000, 0), CPoint(1000, 1000), app.GetBeamStopTemplate()));
    // Placed on the camera as the guiding step places the foci it moves.
    path.m_Origin = CPoint(params.m_XOrigin, params.m_YOrigin);
    CBeamGuiding& beam = *app.GetBeamGuiding();
    beam.SetBeamPath(&path, true);
    beam.SetBeamOn(true);
    CRunDoc* run = app.GetActiveRunDoc();
    ASSERT_NE(run, nullptr);
    app.TogglePlay();
    while (run->GetDataPointCount() < 1) {
        const CTime due = app.GetAcquisition()->GetNextCycleTime();
        app.OnIdle(0);
        if (app.GetAcquisition()->GetNextCycleTime() == due) WaitMs(100);
    }
    app.TogglePlay();
    CDataPointDoc* dataPoint = nullptr;
    ASSERT_TRUE(run->GetDataPoint(1, dataPoint) && dataPoint);
    const CImage* laser = dataPoint->GetLaserImage();
    ASSERT_TRUE(laser);
    // The centroid of the pixels above half the brightest (stored with 8 bits, read on the 16-bit scale).
    auto at = [&](UINT px, UINT py) {
        WORD v = 0;
        laser->GetPixel16(WORD(px), WORD(py), v);
        return v;
    };
    WORD peak = 0;
    for (UINT py = 0; py < laser->Height(); ++py)
        for (UINT px = 0; px < laser->Width(); ++px) peak = std::max(peak, at(px, py));
    double sum = 0, x = 0, y = 0;
    for (UINT py = 0; py < laser->Height(); ++py)
        for (UINT px = 0; px < laser->Width(); ++px) {
            const WORD v = at(px, py);
            if (v < peak / 2) continue;
            sum += v;
            x += px * double(v);
            y += py * double(v);
        }
    ASSERT_GT(sum, 0);
    // The board sees the focus moved by the path's origin; the picture is binned by 2.
    const double binning = params.m_LaserBinning;
    EXPECT_NEAR(x / sum, (position.x + path.m_Origin.x) / (params.m_NmPerPixel.cx * binning), 1.0);
    EXPECT_NEAR(y / sum, (position.y + path.m_Origin.y) / (params.m_NmPerPixel.cy * binning), 1.0);
}

}  // namespace
