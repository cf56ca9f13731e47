// Play on the virtual clock with the simulated devices: the laser picture of a cycle shows the spot where
// the calibration puts the focus, and feedback guiding turns the growth cone of a living sample toward
// the side the laser holds, where the same neuron (same seed) grows on unturned with the beam off.

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "datapoint/DataPointDoc.h"
#include "imaging/Image.h"
#include "framework/ScriptedHost.h"
#include "imaging/Guiding.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"
#include "platform/SimulatedScene.h"
#include "run/RunDoc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct LoopResult {
    LivingSample::Neuron start;
    LivingSample::Neuron end;
    int dataPoints = 0;
    // The cell and axon areas (nm^2) the feedback step measured at the second and the last data point.
    double firstCellArea = 0, lastCellArea = 0;
    double firstAxonArea = 0, lastAxonArea = 0;
};

class SimulatedMicroscopeTest : public ::testing::Test {
protected:
    SimulatedMicroscopeTest() : m_Cwd(m_Dir) { ::setenv("HOME", m_Dir.path.c_str(), 1); }

    // Records cycles data points of a living neuron (seed) with a focus held at its growth cone on a
    // guide line turned by angle from the neurite, feedback guiding, the beam on or off.
    LoopResult Record(uint32_t seed, double angle, bool beamOn, int cycles)
    {
        SimulatedScene scene;
        ScopedScene useScene(scene);
        scene.SetSample(LivingSample({}, seed));
        LoopResult result;
        result.start = scene.Sample().Neurons()[0];

        CMorvaxApp app;
        app.m_SaveParametersAtExit = false;
        EXPECT_TRUE(app.InitInstance());
        CAcquisitionParams& params = app.GetAcquisition()->m_Params;
        // A window around the neuron and room to grow; pictures are not stored.
        params.m_XOrigin = 1400;
        params.m_YOrigin = 630;
        params.m_Width = 800;
        params.m_Height = 400;
        params.m_StoreCycle = 1000000;
        CGuiding& guiding = *app.GetGuiding();
        guiding.m_Method = CGuiding::kFeedbackGuiding;
        guiding.m_BeamAdvance = 1000;
        guiding.m_MaxStepSize = 3000;  // the first step finds the detected front

        // A drawn path from the growth cone, turned by angle from its heading, and the focus on it
        // one beam advance ahead of the cone's front, as a user sets them before pressing Play.
        const LivingSample::Neuron& cone = result.start;
        const double lineAngle = cone.heading + angle;
        auto along = [&](double um) {
            return SamplePoint{cone.cone.x + um * std::cos(lineAngle), cone.cone.y + um * std::sin(lineAngle)};
        };
        auto toPicture = [&](const SamplePoint& um) {
            return CPoint(LONG(std::lround(um.x * 1000 - params.m_XOrigin * 277.0)),
                          LONG(std::lround(um.y * 1000 - params.m_YOrigin * 277.0)));
        };
        const CPoint direction(LONG(std::lround(1000 * std::cos(lineAngle))),
                               LONG(std::lround(1000 * std::sin(lineAngle))));
        const double frontUm = cone.parameters.coneRadius + cone.parameters.filopodiumLength;
        auto* focus = new CBeamStop(toPicture(along(frontUm + guiding.m_BeamAdvance / 1000.0)),
                                    direction, CPoint(1000, 1000), app.GetBeamStopTemplate());
        // Drawn in the data point view: one unit of the path is one picture pixel.
        focus->m_UnitSize = CPoint(params.m_NmPerPixel.cx, params.m_NmPerPixel.cy);
        focus->m_Points = {toPicture(along(0)), toPicture(along(60))};
        CBeamPath path;
        path.AddStop(focus);
        CBeamGuiding& beam = *app.GetBeamGuiding();
        beam.SetBeamPath(&path, true);
        beam.SetBeamOn(beamOn);

        CRunDoc* run = app.GetActiveRunDoc();
        EXPECT_NE(run, nullptr);
        if (!run) return result;
        app.TogglePlay();
        while (run->GetDataPointCount() < cycles) {
            const CTime due = app.GetAcquisition()->GetNextCycleTime();
            app.OnIdle(0);
            if (app.GetAcquisition()->GetNextCycleTime() == due) WaitMs(100);
        }
        app.TogglePlay();
        result.dataPoints = run->GetDataPointCount();
        result.end = scene.Sample().Neurons()[0];
        auto areas = [&](int number, double& cell, double& axon) {
            CDataPointDoc* dataPoint = nullptr;
            if (!run->GetDataPoint(number, dataPoint) || !dataPoint || !dataPoint->m_pLaserPath) return;
            for (const CBeamStop* measured : dataPoint->m_pLaserPath->Stops()) {
                cell = measured->m_AuxB;
                axon = measured->m_AuxA;
            }
        };
        areas(2, result.firstCellArea, result.firstAxonArea);
        areas(result.dataPoints, result.lastCellArea, result.lastAxonArea);
        return result;
    }

    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    CScriptedHost m_Host;
    VirtualClock m_Clock;
    ScopedClock m_UseClock{m_Clock};
    SimulatedBoard m_Board;
    ScopedBoard m_UseBoard{m_Board};
};

TEST_F(SimulatedMicroscopeTest, FeedbackGuidingTurnsTheConeTowardTheSideTheLaserHolds)
{
    const int cycles = 300;  // 25 minutes of 5 s cycles
    const double angle = 15 * kPi / 180;
    const LoopResult guided = Record(4, angle, true, cycles);
    const LoopResult unguided = Record(4, angle, false, cycles);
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
        const double dx = r.end.cone.x - r.start.cone.x, dy = r.end.cone.y - r.start.cone.y;
        const double lineAngle = r.start.heading + angle;
        return std::fabs(-dx * std::sin(lineAngle) + dy * std::cos(lineAngle));
    };
    EXPECT_LT(offPath(guided), offPath(unguided));
    EXPECT_NEAR(guided.end.grown, p.growthSpeed * hours, 0.1);
    // The areas the feedback step measures grow with the neurite: by about its width times the
    // length grown (2 um x 12.5 um), well above the detection's noise.
    EXPECT_GT(guided.lastCellArea - guided.firstCellArea, 0.5 * p.neuriteWidth * guided.end.grown * 1e6);
    EXPECT_GT(guided.lastAxonArea - guided.firstAxonArea, 0.5 * p.neuriteWidth * guided.end.grown * 1e6);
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
