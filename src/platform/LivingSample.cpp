/*
 * Builds nerve cells from their parameters and grows them under a simulated laser beam. The
 * constructor lays each neurite from the soma's edge as a chain of 2 um points, puts the growth
 * cone at its end and fans its filopodia out. AdvanceTo turns elapsed clock ticks into whole 1000
 * ms steps. Each Step turns every cone toward the dwells given to SetBeam (only while intense),
 * adds Gaussian wander, moves the cone and fixes a new chain point every 2 um. One generator,
 * seeded once, feeds construction and every step in a fixed order. ReadNeuronParameters and
 * SampleFromOption turn text or an option into a sample.
 */
#include "platform/LivingSample.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kMsPerHour = 3600.0 * 1000.0;

double Distance(const SamplePoint& a, const SamplePoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The angle in (-pi, pi].
double Wrapped(double angle)
{
    return std::remainder(angle, 2 * kPi);
}
}  // namespace

SamplePoint LivingSample::Neuron::Front() const
{
    const double reach = parameters.coneRadius + parameters.filopodiumLength;
    return {cone.x + reach * std::cos(heading), cone.y + reach * std::sin(heading)};
}

LivingSample::LivingSample(std::vector<NeuronParameters> neurons, uint32_t seed, bool living)
    : m_Seed(seed), m_Living(living), m_Random(seed)
{
    if (neurons.empty()) neurons.emplace_back();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const NeuronParameters& p : neurons) {
        Neuron neuron;
        neuron.parameters = p;
        // The neurite leaves the soma's edge and meanders gently along the initial direction.
        double heading = p.direction;
        SamplePoint at{p.soma.x + p.somaRadius * std::cos(heading), p.soma.y + p.somaRadius * std::sin(heading)};
        neuron.neurite.push_back(at);
        // Only whole segments count, and there is at least one: the default 80 um gives 40
        // segments and 41 chain points, while 3 um gives 1.
        const int segments = std::max(1, static_cast<int>(p.neuriteLength / kSegmentLength));
        for (int i = 0; i < segments; ++i) {
            // Half of the previous deviation from the initial direction is kept and noise of 0.15
            // rad standard deviation is added, so the chain wobbles but keeps returning toward the
            // initial direction rather than drifting off.
            heading = p.direction + 0.5 * (heading - p.direction) + 0.15 * m_Normal(m_Random);
            at = {at.x + kSegmentLength * std::cos(heading), at.y + kSegmentLength * std::sin(heading)};
            neuron.neurite.push_back(at);
        }
        neuron.cone = neuron.neurite.back();
        neuron.heading = p.direction;
        for (int i = 0; i < p.filopodia; ++i) {
            // Filopodia fan evenly from -60 to +60 degrees: five give spreads -1, -0.5, 0, 0.5 and
            // 1, that is -60, -30, 0, 30 and 60 degrees before 0.2 rad of noise; a single one
            // points straight ahead. Lengths fall between 0.6 and 1.4 times the mean, 1.8 to 4.2
            // um by default.
            const double spread = p.filopodia > 1 ? -1.0 + 2.0 * i / (p.filopodia - 1) : 0.0;
            neuron.filopodia.push_back(
                {spread * kPi / 3 + 0.2 * m_Normal(m_Random), p.filopodiumLength * (0.6 + 0.8 * unit(m_Random))});
        }
        m_Neurons.push_back(std::move(neuron));
    }
}

LivingSample LivingSample::StillCell(uint32_t seed)
{
    return LivingSample({NeuronParameters()}, seed, false);
}

void LivingSample::AdvanceTo(uint32_t tickMs)
{
    if (!m_Started) {
        m_Started = true;
        m_LastTick = tickMs;
        return;
    }
    // The difference is taken in uint32_t, so a clock wrap still counts right: going from
    // 0xFFFFFF00 to 0x100 adds 0x200, 512 ms.
    m_PendingMs += static_cast<uint32_t>(tickMs - m_LastTick);
    m_LastTick = tickMs;
    if (!m_Living) {
        m_PendingMs = 0;
        return;
    }
    // Each step is 1000 ms, 1/3600 h, and the remainder waits for the next call: 2500 ms pending
    // gives two steps and leaves 500 ms.
    for (; m_PendingMs >= kStepMs; m_PendingMs -= kStepMs) Step(kStepMs / kMsPerHour);
}

void LivingSample::SetBeam(std::vector<BeamDwell> dwells, bool intense)
{
    m_Beam = std::move(dwells);
    m_BeamIntense = intense;
}

void LivingSample::Step(double hours)
{
    for (Neuron& neuron : m_Neurons) {
        const NeuronParameters& p = neuron.parameters;
        if (m_BeamIntense) TurnTowardBeam(neuron, hours);
        // Wander scales with the square root of the step: 0.3 rad per sqrt(h) over 1/3600 h gives
        // a standard deviation of 0.005 rad per step.
        neuron.heading = Wrapped(neuron.heading + p.wander * m_Normal(m_Random) * std::sqrt(hours));
        // At 30 um/h one step moves the cone about 0.0083 um, so a new chain point is fixed
        // roughly every 240 steps, four minutes of sample time.
        const double advance = p.growthSpeed * hours;
        neuron.cone.x += advance * std::cos(neuron.heading);
        neuron.cone.y += advance * std::sin(neuron.heading);
        neuron.grown += advance;
        if (Distance(neuron.cone, neuron.neurite.back()) >= kSegmentLength) neuron.neurite.push_back(neuron.cone);
    }
}

void LivingSample::TurnTowardBeam(Neuron& neuron, double hours) const
{
    const NeuronParameters& p = neuron.parameters;
    const SamplePoint front = neuron.Front();
    double pull = 0;
    for (const BeamDwell& dwell : m_Beam) {
        // Reach is measured from the front, but a focus on any neuron's soma, not just this one's,
        // is ignored.
        if (Distance(dwell.at, front) > p.reach || InsideASoma(dwell.at)) continue;
        const double dx = dwell.at.x - neuron.cone.x, dy = dwell.at.y - neuron.cone.y;
        if (std::hypot(dx, dy) < 1e-6) continue;
        const double towardFocus = Wrapped(std::atan2(dy, dx) - neuron.heading);
        if (std::fabs(towardFocus) >= kPi / 2) continue;  // behind the cone: the shaft, not the leading edge
        // The sine both weights and signs the pull: a focus at +90 degrees with fraction 0.5 adds
        // 0.5, one at +30 degrees adds 0.25, and one at -90 degrees subtracts.
        pull += dwell.fraction * std::sin(towardFocus);
    }
    // One focus at 90 degrees with fraction 0.5 gives a pull of 0.5; at the default turn rate of 2
    // rad/h that is 1 rad/h, about 0.00028 rad per step.
    neuron.heading = Wrapped(neuron.heading + p.turnRate * pull * hours);
}

bool LivingSample::InsideASoma(const SamplePoint& p) const
{
    return std::any_of(m_Neurons.begin(), m_Neurons.end(), [&p](const Neuron& neuron) {
        return Distance(p, neuron.parameters.soma) <= neuron.parameters.somaRadius;
    });
}

bool ReadNeuronParameters(const std::string& text, NeuronParameters& parameters, uint32_t& seed, std::string& error)
{
    NeuronParameters read = parameters;
    double directionDegrees = read.direction * 180 / kPi;
    // filopodia and seed pass through doubles so every key shares one range check; whether they
    // are whole is checked after the last line.
    double filopodia = read.filopodia;
    double seedValue = seed;
    struct Field {
        double* value;
        double minimum, maximum;
    };
    const std::map<std::string, Field> fields = {
        {"soma_x", {&read.soma.x, -1e6, 1e6}},
        {"soma_y", {&read.soma.y, -1e6, 1e6}},
        {"soma_radius", {&read.somaRadius, 0.5, 100}},
        {"nucleus_radius", {&read.nucleusRadius, 0, 100}},
        {"neurite_length", {&read.neuriteLength, 0, 10000}},
        {"direction_deg", {&directionDegrees, -360, 360}},
        {"neurite_width", {&read.neuriteWidth, 0.1, 50}},
        {"cone_radius", {&read.coneRadius, 0.1, 50}},
        {"filopodia", {&filopodia, 0, 50}},
        {"filopodium_length", {&read.filopodiumLength, 0, 100}},
        {"filopodium_width", {&read.filopodiumWidth, 0.05, 10}},
        {"growth_speed", {&read.growthSpeed, 0, 10000}},
        {"wander", {&read.wander, 0, 100}},
        {"reach", {&read.reach, 0, 1000}},
        {"turn_rate", {&read.turnRate, 0, 1000}},
        {"seed", {&seedValue, 0, 4294967295.0}},
    };
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Everything from the first '#' is dropped; blank and comment-only lines are skipped but
        // still counted in error line numbers.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const size_t equals = line.find('=');
        auto trimmed = [](std::string s) {
            const size_t first = s.find_first_not_of(" \t\r"), last = s.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        const std::string key = equals == std::string::npos ? trimmed(line) : trimmed(line.substr(0, equals));
        const auto field = fields.find(key);
        if (equals == std::string::npos || field == fields.end()) {
            error = "line " + std::to_string(number) +
                    ": expected one of the sample's parameters as key = value, not \"" + key + "\"";
            return false;
        }
        const std::string valueText = trimmed(line.substr(equals + 1));
        char* end = nullptr;
        const double value = std::strtod(valueText.c_str(), &end);
        // strtod must use up the whole value, so "12 um" or an empty value fails, as do nan and
        // inf; a key given twice keeps its last value.
        if (valueText.empty() || *end != '\0' || !std::isfinite(value) || value < field->second.minimum ||
            value > field->second.maximum) {
            std::ostringstream reason;
            reason << "line " << number << ": " << key << " must be a number from " << field->second.minimum << " to "
                   << field->second.maximum << ", not \"" << valueText << "\"";
            error = reason.str();
            return false;
        }
        *field->second.value = value;
    }
    // For example, filopodia = 2.5 passes the range check but fails here, without a line number.
    if (filopodia != std::floor(filopodia) || seedValue != std::floor(seedValue)) {
        error = "filopodia and seed must be whole numbers";
        return false;
    }
    read.direction = directionDegrees * kPi / 180;
    read.filopodia = static_cast<int>(filopodia);
    parameters = read;
    seed = static_cast<uint32_t>(seedValue);
    return true;
}

bool SampleFromOption(const std::string& option, LivingSample& sample, std::string& error)
{
    const std::string neuron = "neuron";
    if (option == neuron) {
        sample = LivingSample({}, 1);
        return true;
    }
    if (option.rfind(neuron + ":", 0) == 0) {
        const std::string seedText = option.substr(neuron.size() + 1);
        char* end = nullptr;
        const unsigned long long seed = std::strtoull(seedText.c_str(), &end, 10);
        // strtoull accepts a leading '-' by wrapping it round, hence the separate check; values
        // past 4294967295, including those strtoull saturates, are refused.
        if (seedText.empty() || *end != '\0' || seedText[0] == '-' || seed > 0xFFFFFFFFull) {
            error = "the seed of neuron:SEED is a whole number from 0 to 4294967295, not \"" + seedText + "\"";
            return false;
        }
        sample = LivingSample({}, static_cast<uint32_t>(seed));
        return true;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(option, bytes, &reason)) {
        error = "cannot read the sample file " + option + ": " + reason;
        return false;
    }
    NeuronParameters parameters;
    uint32_t seed = 1;
    if (!ReadNeuronParameters(std::string(bytes.begin(), bytes.end()), parameters, seed, error)) {
        error = option + ": " + error;
        return false;
    }
    sample = LivingSample({parameters}, seed);
    return true;
}
