// The whole loop on the virtual clock: Play with feedback guiding takes pictures of the living
// sample with the simulated camera, detects the growth cone, moves the laser focus, and the focus
// turns the cone; with the beam off the same neuron (same seed) grows on unturned.

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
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
};

class LivingSampleLoopTest : public ::testing::Test {
protected:
    LivingSampleLoopTest() : m_Cwd(m_Dir) { ::setenv("HOME", m_Dir.path.c_str(), 1); }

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
        const CPoint direction(LONG(std::lround(1000 * std::cos(lineAngle))), LONG(std::lround(1000 * std::sin(lineAngle))));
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

TEST_F(LivingSampleLoopTest, FeedbackGuidingTurnsTheConeTowardTheSideTheLaserHolds)
{
    const int cycles = 300;  // 25 minutes of 5 s cycles
    const double angle = 15 * kPi / 180;
    const LoopResult guided = Record(4, angle, true, cycles);
    const LoopResult unguided = Record(4, angle, false, cycles);
    ASSERT_EQ(guided.dataPoints, cycles);
    ASSERT_EQ(unguided.dataPoints, cycles);
    // The same seed wanders alike: the difference is the laser's. Seen from the cone's middle the
    // focus lies at least the path's angle to that side, and the beam acts for more than half of
    // each cycle (it is off for the cell picture and dim for the laser picture).
    const double hours = cycles * 5 / 3600.0;
    const NeuronParameters p;
    const double turned = guided.end.heading - unguided.end.heading;
    EXPECT_GT(turned, p.turnRate * 0.5 * std::sin(angle) * hours);
    EXPECT_LT(std::fabs(guided.end.heading - (guided.start.heading + angle)),
              std::fabs(unguided.end.heading - (unguided.start.heading + angle)));
    // The guided cone ends nearer the drawn path.
    auto offPath = [&](const LoopResult& r) {
        const double dx = r.end.cone.x - r.start.cone.x, dy = r.end.cone.y - r.start.cone.y;
        const double lineAngle = r.start.heading + angle;
        return std::fabs(-dx * std::sin(lineAngle) + dy * std::cos(lineAngle));
    };
    EXPECT_LT(offPath(guided), offPath(unguided));
    EXPECT_NEAR(guided.end.grown, p.growthSpeed * hours, 0.1);
}

}  // namespace
