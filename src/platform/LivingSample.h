#pragma once
// The sample on the simulated microscope: nerve cells on a dish in stage coordinates (micrometres,
// x along the sensor's columns, y down its rows), each a soma, a neurite drawn as a chain of
// segments and a growth cone with filopodia at its end. A living sample grows with the platform
// clock and its growth cones turn toward a laser focus held at their leading edge; a still one
// stays as it was made.
//
// The model, per growth cone, integrated in fixed steps of sample time:
//   heading += turn rate * sum over foci in reach of (dwell fraction * sin(angle to the focus)) * dt
//            + wander * N(0, 1) * sqrt(dt)
//   cone    += growth speed * dt along the heading
// A focus acts when it lies within reach of the cone's front (its leading edge with the filopodia,
// as a picture shows it), in front of the cone (within 90 degrees of its heading, seen from the
// cone's middle) and outside every soma; its weight is the fraction of the waveform period
// the beam spends there, and only while the laser intensity line is high.
//
// Where the defaults come from: neurites of cultured neurons and neuronal cell lines extend at about
// 10 to 50 um/h (30 um/h here); growth cones are 5 to 10 um across with filopodia of a few um.
// In published optical guidance experiments a focus held at the leading edge of a growth cone
// turned it by tens of degrees, up to about 90, within tens of minutes; a turn rate of 2 rad/h at
// full dwell (an angle of 90 degrees to the focus) gives such turns for the dwell fractions of one to
// three foci. The wander (0.3 rad per sqrt(h)) keeps unguided neurites nearly straight over tens of um, as
// they grow on a uniform substrate.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct SamplePoint {
    double x = 0;
    double y = 0;
};

// One neuron's shape at the start and how it grows and answers the laser.
struct NeuronParameters {
    SamplePoint soma{415.5, 229.9};  // um: soma and neurite lie in the default camera window
    double somaRadius = 10;          // um
    double nucleusRadius = 4;        // um
    double neuriteLength = 80;       // um at the start, along the initial direction
    double direction = 0;            // rad, initial growth direction (0: +x)
    double neuriteWidth = 2;         // um
    double coneRadius = 3;           // um
    int filopodia = 5;
    double filopodiumLength = 3;     // um, mean
    double filopodiumWidth = 0.3;    // um
    double growthSpeed = 30;         // um/h
    double wander = 0.3;             // rad / sqrt(h)
    double reach = 5;                // um from the cone's front
    double turnRate = 2;             // rad/h at full dwell and 90 degrees to the focus
};

// A place the beam spends part of its period at, in stage micrometres.
struct BeamDwell {
    SamplePoint at;
    double fraction = 0;  // of the waveform period, 0..1
};

class LivingSample {
public:
    // Fixed step of sample time in which growth and turning are integrated.
    static constexpr uint32_t kStepMs = 1000;
    // Distance between the points of the neurite chain.
    static constexpr double kSegmentLength = 2;  // um

    struct Filopodium {
        double angle;   // rad, relative to the heading
        double length;  // um
    };
    struct Neuron {
        NeuronParameters parameters;
        std::vector<SamplePoint> neurite;  // from the soma's edge to the last fixed point
        SamplePoint cone;                  // centre of the growth cone
        double heading = 0;                // rad
        double grown = 0;                  // um grown since the start
        std::vector<Filopodium> filopodia;
        // The leading edge with the filopodia: cone radius plus filopodium length ahead of the middle.
        SamplePoint Front() const;
    };

    // A living sample of the given neurons (at least one: the default neuron when empty).
    LivingSample(std::vector<NeuronParameters> neurons, uint32_t seed, bool living = true);
    // The still cell: one default neuron that neither grows nor answers the laser.
    static LivingSample StillCell(uint32_t seed = 1);

    bool IsLiving() const { return m_Living; }
    uint32_t Seed() const { return m_Seed; }
    const std::vector<Neuron>& Neurons() const { return m_Neurons; }

    // Brings the sample to the tick count now (ms, wrapping as the platform clock's): the time since
    // the previous call grows it under the beam set last. The first call starts the clock.
    void AdvanceTo(uint32_t tickMs);
    // The beam the sample is under: where it dwells and whether the intensity line lets it act.
    void SetBeam(std::vector<BeamDwell> dwells, bool intense);

private:
    void Step(double hours);
    void TurnTowardBeam(Neuron& neuron, double hours) const;
    bool InsideASoma(const SamplePoint& p) const;

    std::vector<Neuron> m_Neurons;
    uint32_t m_Seed;
    bool m_Living;
    std::mt19937 m_Random;
    std::normal_distribution<double> m_Normal{0.0, 1.0};
    bool m_Started = false;
    uint32_t m_LastTick = 0;
    uint64_t m_PendingMs = 0;  // sample time not yet stepped
    std::vector<BeamDwell> m_Beam;
    bool m_BeamIntense = false;
};

// Reads neuron parameters from text, one "key = value" a line ('#' starts a comment), keys named
// as the fields of NeuronParameters (soma_x, soma_y, soma_radius, nucleus_radius, neurite_length,
// direction_deg, neurite_width, cone_radius, filopodia, filopodium_length, filopodium_width,
// growth_speed, wander, reach, turn_rate, seed). False with a one-line reason in error.
bool ReadNeuronParameters(const std::string& text, NeuronParameters& parameters, uint32_t& seed, std::string& error);

// The sample a "--sample" option names: "neuron" (seed 1), "neuron:SEED", or the path of a text
// file of neuron parameters as ReadNeuronParameters takes them. False with a one-line reason.
bool SampleFromOption(const std::string& option, LivingSample& sample, std::string& error);
