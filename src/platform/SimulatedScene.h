#pragma once
// What the simulated cameras see: the sample under the microscope and, with the light off, the laser
// spots where the simulated board points the beam. Both simulated cameras expose through the process
// scene, so a picture shows the same sample at the same place whatever the window and binning.
//
// Sensor coordinates: sensor pixel k has its centre at coordinate k; the stage position of sensor
// coordinate c is c times the pixel size. A binned picture pixel is the mean of its sensor pixels.
// Light on: a phase-contrast-like picture, the cell bright on a darker uneven background with noise.
// Light off: the camera's dark level with noise, and the beam's light wherever it dwells during the
// waveform period (a spot per dwell, a line per scan), dimmer while the laser intensity line is low.
// Everything scales with the exposure time (the levels below are those of 100 ms).

#include "platform/LivingSample.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    // The optics: nanometres on the stage per sensor pixel (the acquisition's default calibration).
    static constexpr double kDefaultPixelNm = 277;

    // Picture levels at an exposure of 100 ms, on the 16-bit scale. As a careful user exposes a real
    // camera: at the default exposure times the cell picture spans about a third to two thirds of the
    // range and a laser spot more than half of it.
    struct Levels {
        double background = 21000;  // light on, mean of the uneven illumination
        double cell = 22000;        // added where the cell is fully thick
        double dark = 300;          // light off
        double noise = 150;         // per sensor pixel, light on (shot noise grows as the root of the light):
                                    // the default detection still separates the cell
        double darkNoise = 60;      // light off
        double laserPeak = 450000;  // peak of a spot held for the whole period, intensity line low
        double intenseFactor = 10;  // intensity line high
        double spotSigmaUm = 0.8;   // width of the spot on the camera
    };

    SimulatedScene();
    virtual ~SimulatedScene();
    // The board watches this very object.
    SimulatedScene(const SimulatedScene&) = delete;
    SimulatedScene& operator=(const SimulatedScene&) = delete;

    // Renders one exposure into out, (width / binning) x (height / binning) 16-bit pixels in rows,
    // row 0 at the top. Brightness is proportional to the exposure time. The light and the beam are
    // read from the board the scene is attached to (none: light on, beam off). The sample is first
    // brought to the platform clock's present (Advance).
    virtual void Render(const SceneExposure& exposure, uint16_t* out) const;

    // The board whose digital lines (light: line 0 high; laser intensity: line 1) and outputs (beam)
    // the scene shows; not owned. The scene watches its calls, so that the sample grows under the
    // beam the board held between them.
    void AttachBoard(const SimulatedBoard* board);
    const SimulatedBoard* Board() const { return m_pBoard; }

    // Maps the scanner outputs (DAC0..DAC3 volts) to the laser focus on the sensor, in unbinned
    // sensor pixels relative to the window origin; false when the beam is outside the picture.
    // Set by whoever knows the calibration; without it no spot is drawn.
    using BeamMapper = std::function<bool(const double volts[4], double& x, double& y)>;
    void SetBeamMapper(BeamMapper mapper) { m_BeamMapper = std::move(mapper); }

    // The sample under the microscope (the still cell unless set).
    void SetSample(LivingSample sample);
    const LivingSample& Sample() const { return m_Sample; }
    // Stage nanometres per sensor pixel in x and y.
    void SetPixelSize(double xNm, double yNm);
    double PixelSizeX() const { return m_PixelNmX; }
    double PixelSizeY() const { return m_PixelNmY; }
    // The window origin the beam's positions are relative to until the next exposure sets it.
    void SetPictureOrigin(int32_t x, int32_t y);
    void SetLevels(const Levels& levels) { m_Levels = levels; }
    const Levels& GetLevels() const { return m_Levels; }

    // Where the beam dwells during its period: sensor pixels relative to the window origin and the
    // fraction of the period (a held voltage: the whole period). Empty without a board or a mapper.
    struct Dwell {
        double x, y;
        double fraction;
    };
    std::vector<Dwell> BeamDwells() const;

    // Brings the sample to the platform clock's present, grown under the beam as the board holds it
    // now (the board tells the scene before every change, so it has held it since the last call).
    void Advance() const;

protected:
    const SimulatedBoard* m_pBoard = nullptr;
    BeamMapper m_BeamMapper;

private:
    // The light of the sample in each binned pixel, at 100 ms.
    void RenderSample(const SceneExposure& e, std::vector<float>& level) const;
    void RenderBeam(const SceneExposure& e, float* level) const;
    // Adds the noise, scales to the exposure and stores.
    void Finish(const SceneExposure& e, const float* level, double noise, uint16_t* out) const;
    bool LightOn() const;

    Levels m_Levels;
    double m_PixelNmX = kDefaultPixelNm;
    double m_PixelNmY = kDefaultPixelNm;
    // The sample lives on with the clock; rendering brings it to the present.
    mutable LivingSample m_Sample;
    mutable int32_t m_PictureOriginX = 0;
    mutable int32_t m_PictureOriginY = 0;
    mutable uint64_t m_Exposures = 0;  // each exposure draws its own noise
    // Lives as long as the scene: a board's observer of a scene that is gone does nothing.
    std::shared_ptr<const SimulatedScene*> m_pSelf;
    // Working pictures, kept between exposures.
    mutable std::vector<float> m_Level;
    mutable std::vector<float> m_SubSamples;
};

// The scene of this process.
SimulatedScene& CurrentScene();
// Installs scene (not owned) as the process scene; nullptr restores the default scene.
void SetCurrentScene(SimulatedScene* scene);

// Installs a scene for the lifetime of the object (tests, headless runs).
class ScopedScene {
public:
    explicit ScopedScene(SimulatedScene& scene) : m_Previous(&CurrentScene()) { SetCurrentScene(&scene); }
    ~ScopedScene() { SetCurrentScene(m_Previous); }
    ScopedScene(const ScopedScene&) = delete;
    ScopedScene& operator=(const ScopedScene&) = delete;

private:
    SimulatedScene* m_Previous;
};
