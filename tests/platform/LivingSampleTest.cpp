// The living sample: growth on the clock, seeded wander, and the turn of a growth cone toward a
// laser focus at its leading edge (and no turn for a focus elsewhere).

#include "platform/LivingSample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kHourMs = 3600 * 1000;
constexpr double kPi = 3.14159265358979323846;

// The sample after ms of growth under a constant beam, brought forward in steps of stepMs.
LivingSample Grown(LivingSample sample, uint32_t ms, std::vector<BeamDwell> beam = {}, bool intense = true,
                   uint32_t stepMs = 5000)
{
    const uint32_t start = 4294960000u;  // the tick counter wraps on the way
    sample.AdvanceTo(start);
    sample.SetBeam(std::move(beam), intense);
    for (uint32_t t = stepMs; t <= ms; t += stepMs) sample.AdvanceTo(start + t);
    return sample;
}

// A focus at distance from a point of the cone, at angle to its heading (radians, + toward +y).
BeamDwell FocusFrom(const SamplePoint& from, const LivingSample::Neuron& n, double distance, double angle,
                    double fraction = 1.0)
{
    const double direction = n.heading + angle;
    return {{from.x + distance * std::cos(direction), from.y + distance * std::sin(direction)}, fraction};
}
BeamDwell FocusFromCone(const LivingSample::Neuron& n, double distance, double angle, double fraction = 1.0)
{
    return FocusFrom(n.cone, n, distance, angle, fraction);
}

TEST(LivingSample, GrowsAtItsSpeedOverAVirtualHour)
{
    const LivingSample start({}, 11);
    const LivingSample grown = Grown(start, kHourMs);
    const LivingSample::Neuron &before = start.Neurons()[0], &after = grown.Neurons()[0];
    EXPECT_NEAR(after.grown, 30.0, 1e-9);
    const double displacement = std::hypot(after.cone.x - before.cone.x, after.cone.y - before.cone.y);
    EXPECT_LE(displacement, 30.0 + 1e-9);
    EXPECT_GT(displacement, 27.0);  // the wander bends it a little
    // The neurite follows the cone in segments.
    EXPECT_GE(after.neurite.size(), before.neurite.size() + 14);

    NeuronParameters fast;
    fast.growthSpeed = 50;
    EXPECT_NEAR(Grown(LivingSample({fast}, 11), kHourMs / 2).Neurons()[0].grown, 25.0, 1e-9);
    // The still cell stays as it is.
    const LivingSample still = Grown(LivingSample::StillCell(), kHourMs);
    EXPECT_EQ(still.Neurons()[0].grown, 0.0);
    EXPECT_EQ(still.Neurons()[0].cone.x, LivingSample::StillCell().Neurons()[0].cone.x);
}

TEST(LivingSample, IsTheSameForASeedAndAClockHoweverOftenItIsLookedAt)
{
    const LivingSample often = Grown(LivingSample({}, 5), kHourMs, {}, true, 1000);
    const LivingSample rarely = Grown(LivingSample({}, 5), kHourMs, {}, true, kHourMs);
    EXPECT_EQ(often.Neurons()[0].cone.x, rarely.Neurons()[0].cone.x);
    EXPECT_EQ(often.Neurons()[0].cone.y, rarely.Neurons()[0].cone.y);
    EXPECT_EQ(often.Neurons()[0].heading, rarely.Neurons()[0].heading);
    const LivingSample other = Grown(LivingSample({}, 6), kHourMs);
    EXPECT_NE(other.Neurons()[0].heading, often.Neurons()[0].heading);
    EXPECT_NE(LivingSample({}, 5).Neurons()[0].neurite[10].y, LivingSample({}, 6).Neurons()[0].neurite[10].y);
}

TEST(LivingSample, AFocusAtTheLeadingEdgeTurnsTheConeTowardIt)
{
    // Without wander the heading changes by the laser alone.
    NeuronParameters p;
    p.wander = 0;
    const LivingSample start({p}, 3);
    const LivingSample::Neuron& cone = start.Neurons()[0];
    auto turn = [&](std::vector<BeamDwell> beam, bool intense) {
        return Grown(start, 60 * 1000, std::move(beam), intense).Neurons()[0].heading - cone.heading;
    };
    const double minute = 1.0 / 60;  // h
    // Foci 6 um from the cone's middle (as far as its front) are 4.6 um from the front at 45 degrees.
    const double side = kPi / 4;
    const struct {
        const char* what;
        std::vector<BeamDwell> beam;
        bool intense;
        double expected;  // rad after a minute
    } cases[] = {
        {"45 degrees to +y", {FocusFromCone(cone, 6, side)}, true, p.turnRate * std::sin(side) * minute},
        {"30 degrees to -y", {FocusFromCone(cone, 6, -kPi / 6)}, true, -p.turnRate * std::sin(kPi / 6) * minute},
        {"a tenth of the period", {FocusFromCone(cone, 6, side, 0.1)}, true,
         0.1 * p.turnRate * std::sin(side) * minute},
        {"straight ahead", {FocusFromCone(cone, 8, 0)}, true, 0},
        {"beyond reach", {FocusFrom(cone.Front(), cone, p.reach + 0.5, kPi / 2)}, true, 0},
        {"on its own soma", {{p.soma, 1.0}}, true, 0},
        {"intensity line low", {FocusFromCone(cone, 6, side)}, false, 0},
        {"both sides alike", {FocusFromCone(cone, 6, side, 0.5), FocusFromCone(cone, 6, -side, 0.5)}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Within a tenth: the cone grows past the focus during the minute.
        EXPECT_NEAR(turn(c.beam, c.intense), c.expected, std::fabs(c.expected) * 0.1 + 1e-9);
    }
}

TEST(LivingSample, AFocusOnAnotherNeuronsSomaDoesNothing)
{
    NeuronParameters first;
    const SamplePoint front = LivingSample({first}, 9).Neurons()[0].Front();
    // A second neuron whose soma's edge lies 2 um ahead of the first one's cone front.
    NeuronParameters second;
    second.soma = {front.x + 2 + second.somaRadius, front.y};
    second.direction = kPi / 2;
    const LivingSample start({first, second}, 9);
    const BeamDwell onSoma{{front.x + 3, front.y + 1}, 1.0};
    EXPECT_EQ(Grown(start, 60 * 1000, {onSoma}).Neurons()[0].heading, Grown(start, 60 * 1000).Neurons()[0].heading);
    // The same place without the second soma turns the cone.
    EXPECT_NE(Grown(LivingSample({first}, 9), 60 * 1000, {onSoma}).Neurons()[0].heading,
              Grown(LivingSample({first}, 9), 60 * 1000).Neurons()[0].heading);
}

TEST(LivingSample, HeldAtTheConeTheLaserSteersItsGrowth)
{
    // A focus kept 6 um from the cone's middle at 45 degrees to one side, followed as the cone
    // grows: over an hour the cone turns by the turn rate, the wander (same seed) aside.
    LivingSample guided({}, 21), unguided({}, 21);
    guided.AdvanceTo(0);
    unguided.AdvanceTo(0);
    for (uint32_t t = 5000; t <= kHourMs; t += 5000) {
        guided.SetBeam({FocusFromCone(guided.Neurons()[0], 6, kPi / 4)}, true);
        guided.AdvanceTo(t);
        unguided.AdvanceTo(t);
    }
    const double turned = guided.Neurons()[0].heading - unguided.Neurons()[0].heading;
    EXPECT_NEAR(turned, NeuronParameters().turnRate * std::sin(kPi / 4), 0.1);
}

TEST(LivingSample, ParametersAreReadFromTextWithClearErrors)
{
    NeuronParameters p;
    uint32_t seed = 1;
    std::string error;
    ASSERT_TRUE(ReadNeuronParameters("# a slow neuron\ngrowth_speed = 12.5\n\ndirection_deg=90  # down\nseed = 42\n", p,
                                     seed, error))
        << error;
    EXPECT_EQ(p.growthSpeed, 12.5);
    EXPECT_NEAR(p.direction, kPi / 2, 1e-12);
    EXPECT_EQ(seed, 42u);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"speed = 3\n", "line 1: expected one of the sample's parameters as key = value, not \"speed\""},
        {"\ngrowth_speed\n", "line 2: expected one of the sample's parameters as key = value, not \"growth_speed\""},
        {"reach = five\n", "line 1: reach must be a number from 0 to 1000, not \"five\""},
        {"soma_radius = 0\n", "line 1: soma_radius must be a number from 0.5 to 100, not \"0\""},
        {"turn_rate = \n", "line 1: turn_rate must be a number from 0 to 1000, not \"\""},
        {"filopodia = 2.5\n", "filopodia and seed must be whole numbers"},
    };
    for (const auto& c : bad) {
        NeuronParameters unchanged;
        uint32_t unchangedSeed = 7;
        EXPECT_FALSE(ReadNeuronParameters(c.text, unchanged, unchangedSeed, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(unchanged.growthSpeed, NeuronParameters().growthSpeed);
        EXPECT_EQ(unchangedSeed, 7u);
    }
}

}  // namespace
