// The simulated scene with the light on: the still cell in sensor coordinates, whatever the window
// and binning, brightness proportional to the exposure, and a picture the detection takes apart.

#include "platform/SimulatedScene.h"

#include "guiding/Guiding.h"
#include "imaging/Image.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// Renders one exposure into a new 16-bit picture whose size is the window divided by the binning,
// with a binning below 1 counted as 1. For example, 1590 x 1060 at binning 3 gives 530 x 353,
// because the division truncates.
CImage Picture(const SimulatedScene& scene, const SceneExposure& e)
{
    const int32_t bin = std::max(1, e.binning);
    CImage image(static_cast<UINT>(e.width / bin), static_cast<UINT>(e.height / bin), true, 16);
    scene.Render(e, image.Buffer16());
    return image;
}

// A scene without noise, so that pictures compare pixel by pixel.
class NoiselessScene : public SimulatedScene {
public:
    // Zeroing both noise levels makes rendering depend only on the scene and the exposure, so
    // different windows or binnings over the same sensor pixels give equal values.
    NoiselessScene()
    {
        Levels levels;
        levels.noise = 0;
        levels.darkNoise = 0;
        SetLevels(levels);
    }
};

// Sensor coordinate of a stage position (micrometres, the default pixel size).
double Sensor(double um) { return um * 1000 / SimulatedScene::kDefaultPixelNm; }

// Window whose top-left sensor pixel is (1000, 300), 1590 x 1060 pixels, unbinned, exposed 100 ms.
// The tests subtract this origin to turn sensor coordinates into picture coordinates.
const SceneExposure kDefaultWindow{1000, 300, 1590, 1060, 1, 100};

TEST(SimulatedScene, TheSameSensorPixelsLookTheSameThroughAnyWindow)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    const NoiselessScene scene;
    const CImage wide = Picture(scene, kDefaultWindow);
    // This window starts 300 columns and 200 rows further into the sensor, so its pixel (x, y) is
    // the wide picture's (x + 300, y + 200). Checking every fifth column and seventh row keeps the
    // test short.
    const SceneExposure moved{1300, 500, 700, 600, 1, 100};
    const CImage part = Picture(scene, moved);
    for (UINT y = 0; y < part.Height(); y += 7)
        for (UINT x = 0; x < part.Width(); x += 5)
            ASSERT_EQ(part.Get16(WORD(x), WORD(y)), wide.Get16(WORD(x + 300), WORD(y + 200))) << x << ", " << y;
}

TEST(SimulatedScene, ABinnedPixelIsTheMeanOfItsSensorPixels)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    const NoiselessScene scene;
    const CImage full = Picture(scene, kDefaultWindow);
    for (int bin : {2, 3, 4}) {
        SceneExposure e = kDefaultWindow;
        e.binning = bin;
        const CImage binned = Picture(scene, e);
        ASSERT_EQ(binned.Width(), 1590u / bin);
        double worst = 0;
        for (UINT y = 0; y < binned.Height(); ++y)
            for (UINT x = 0; x < binned.Width(); ++x) {
                double sum = 0;
                for (int j = 0; j < bin; ++j)
                    for (int i = 0; i < bin; ++i) sum += full.Get16(WORD(x * bin + i), WORD(y * bin + j));
                // The binned pixel (x, y) is compared with the mean of the bin x bin block of full
                // pixels starting at (x·bin, y·bin). At bin 2, pixel (3, 4) averages columns 6 to
                // 7 of rows 8 to 9.
                worst = std::max(worst, std::fabs(binned.Get16(WORD(x), WORD(y)) - sum / (bin * bin)));
            }
        // Edges and joints of the cell's parts: within a tenth of the cell's contrast.
        EXPECT_LT(worst, 0.1 * scene.GetLevels().cell) << "binning " << bin;
    }
}

TEST(SimulatedScene, TheCellIsBrightOnADarkerBackgroundInTheMiddleOfTheDefaultWindow)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    const SimulatedScene scene;
    const CImage picture = Picture(scene, kDefaultWindow);
    const LivingSample::Neuron& neuron = scene.Sample().Neurons().front();
    auto at = [&](const SamplePoint& um) {
        // Stage micrometres become sensor pixels by rounding to the nearest, and the window origin
        // is subtracted to index the picture.
        return picture.Get16(WORD(std::lround(Sensor(um.x)) - 1000), WORD(std::lround(Sensor(um.y)) - 300));
    };
    const SamplePoint soma = neuron.parameters.soma;
    // A point 40 µm above the soma is the background that the soma, the cone and the middle of the
    // neurite must outshine.
    const int background = at({soma.x, soma.y - 40});
    EXPECT_GT(at(soma) - background, 4000);
    EXPECT_GT(at(neuron.cone) - background, 4000);
    EXPECT_GT(at(neuron.neurite[neuron.neurite.size() / 2]) - background, 3000);
}

TEST(SimulatedScene, BrightnessIsProportionalToTheExposure)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    const SimulatedScene scene;
    auto mean = [&](double exposureMs) {
        SceneExposure e = kDefaultWindow;
        e.exposureMs = exposureMs;
        return Picture(scene, e).Mean();
    };
    // Ratios to the 100 ms mean test proportionality without depending on the absolute level, and
    // the tolerances leave room for each exposure's noise.
    const double at100 = mean(100);
    EXPECT_NEAR(mean(50) / at100, 0.5, 0.002);
    EXPECT_NEAR(mean(25) / at100, 0.25, 0.001);
    // A zero exposure must give a mean of exactly 0, so nothing is added to the picture without
    // light.
    EXPECT_EQ(mean(0), 0.0);
}

TEST(SimulatedScene, TheNoiseIsSeededAndNewInEveryExposure)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    SimulatedScene first, second;
    // Two scenes built alike give the same first picture, which shows the noise is seeded. The
    // same scene's second picture differs, which shows each exposure draws new noise.
    const CImage a1 = Picture(first, kDefaultWindow), a2 = Picture(first, kDefaultWindow);
    const CImage b1 = Picture(second, kDefaultWindow);
    EXPECT_TRUE(std::equal(a1.Buffer16(), a1.Buffer16() + a1.PixelCount(), b1.Buffer16()));
    EXPECT_FALSE(std::equal(a1.Buffer16(), a1.Buffer16() + a1.PixelCount(), a2.Buffer16()));
    // Replacing the sample with another still cell must change the picture as well.
    second.SetSample(LivingSample::StillCell(7));
    const CImage c = Picture(second, kDefaultWindow);
    EXPECT_FALSE(std::equal(a1.Buffer16(), a1.Buffer16() + a1.PixelCount(), c.Buffer16()));
}

TEST(SimulatedScene, TheDefaultDetectionTellsTheCellFromTheBackground)
{
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    // At the cell picture's default binning (1): the default "erase smaller than" takes 10000 pixels.
    const SimulatedScene scene;
    const CImage picture = Picture(scene, kDefaultWindow);
    CGuiding guiding;
    const std::unique_ptr<CImage> detection = guiding.DetectionImage(picture, nullptr);
    ASSERT_TRUE(detection);
    auto value = [&](const SamplePoint& um) {
        // Unlike at in the previous test, this lambda truncates the sensor position instead of
        // rounding it before the origin is subtracted.
        return detection->Get8(WORD(Sensor(um.x) - 1000), WORD(Sensor(um.y) - 300));
    };
    const LivingSample::Neuron& neuron = scene.Sample().Neurons().front();
    const NeuronParameters& p = neuron.parameters;
    // The background is taken 60 µm above the soma, further out than in the brightness test. The
    // cell's points must carry a different detection value.
    const BYTE background = value({p.soma.x, p.soma.y - 60});
    EXPECT_NE(value(p.soma), background);
    EXPECT_NE(value(neuron.cone), background);
    EXPECT_NE(value(neuron.neurite[neuron.neurite.size() / 2]), background);
    // Beyond the filopodia ahead of the cone and beside the neurite lies background.
    const SamplePoint front = neuron.Front();
    EXPECT_EQ(value({front.x + 8, front.y}), background);
    EXPECT_EQ(value({neuron.cone.x - 20, neuron.cone.y - 10}), background);
    EXPECT_EQ(value({neuron.cone.x - 20, neuron.cone.y + 10}), background);
    // Most of the picture is background.
    size_t same = 0;
    for (size_t i = 0; i < detection->PixelCount(); ++i) same += detection->Buffer8()[i] == background;
    // More than 95% of the detection picture must carry the background value, with the bound
    // computed in integers as PixelCount·95/100.
    EXPECT_GT(same, detection->PixelCount() * 95 / 100);
}

}  // namespace
