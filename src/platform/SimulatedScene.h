#pragma once
// What the simulated cameras see: the sample under the microscope and, with the light off, the laser
// spots where the simulated board points the beam. Both simulated cameras expose through the process
// scene, so a picture shows the same sample at the same place whatever the window and binning.

#include <cstdint>
#include <functional>

class SimulatedBoard;

// One exposure as a camera takes it: a window on the sensor in unbinned sensor pixels, a binning
// in both directions and an exposure time.
struct SceneExposure {
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;    // sensor pixels; the picture is width / binning pixels wide
    int32_t height = 0;
    int32_t binning = 1;
    double exposureMs = 0;
};

class SimulatedScene {
public:
    // The largest sensor the simulated cameras report.
    static constexpr int32_t kSensorColumns = 2592;
    static constexpr int32_t kSensorRows = 1368;

    virtual ~SimulatedScene() = default;

    // Renders one exposure into out, (width / binning) x (height / binning) 16-bit pixels in rows,
    // row 0 at the top. Brightness is proportional to the exposure time. The light and the beam are
    // read from the board the scene is attached to (none: light on, beam off).
    virtual void Render(const SceneExposure& exposure, uint16_t* out) const;

    // The board whose digital lines (light) and outputs (beam) the scene shows; not owned.
    void AttachBoard(const SimulatedBoard* board) { m_pBoard = board; }
    const SimulatedBoard* Board() const { return m_pBoard; }

    // Maps the scanner outputs (DAC0..DAC3 volts) to the laser focus on the sensor, in unbinned
    // sensor pixels relative to the window origin; false when the beam is outside the picture.
    // Set by whoever knows the calibration; without it no spot is drawn.
    using BeamMapper = std::function<bool(const double volts[4], double& x, double& y)>;
    void SetBeamMapper(BeamMapper mapper) { m_BeamMapper = std::move(mapper); }

protected:
    const SimulatedBoard* m_pBoard = nullptr;
    BeamMapper m_BeamMapper;
};

// The scene of this process.
SimulatedScene& CurrentScene();
// Installs scene (not owned) as the process scene; nullptr restores the default scene.
void SetCurrentScene(SimulatedScene* scene);
