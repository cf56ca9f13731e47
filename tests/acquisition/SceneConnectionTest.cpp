// The simulated scene coupled to the simulated board and the calibration: laser pictures show the
// waveform the beam control plays, where the calibration puts it, and the living sample answers it.

#include "acquisition/SceneConnection.h"

#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/Calibration.h"
#include "beam/Microscope.h"
#include "beam/PathBuilder.h"
#include "datapoint/AcquisitionParams.h"
#include "framework/ScriptedHost.h"
#include "imaging/Image.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"
#include "platform/SimulatedScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Spot {
    double x = 0, y = 0;  // picture pixels
    size_t pixels = 0;    // above half the brightest
    int peak = 0;
};

// The centroid of the pixels above half way from the dark level to the brightest, within box.
Spot BrightestSpot(const CImage& picture, CRect box = CRect())
{
    if (box.IsRectEmpty()) box = CRect(0, 0, LONG(picture.Width()), LONG(picture.Height()));
    int peak = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x) peak = std::max<int>(peak, picture.Get16(WORD(x), WORD(y)));
    Spot spot;
    spot.peak = peak;
    const int half = (peak + SimulatedScene::Levels().dark) / 2;
    double sum = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x) {
            const int v = picture.Get16(WORD(x), WORD(y));
            if (v <= half) continue;
            sum += v;
            spot.x += x * double(v);
            spot.y += y * double(v);
            ++spot.pixels;
        }
    if (sum > 0) {
        spot.x /= sum;
        spot.y /= sum;
    }
    return spot;
}

class SceneConnectionTest : public ::testing::Test {
protected:
    SceneConnectionTest()
    {
        ConnectSimulatedScene(scene, board, params);
        microscope.InitialUpdate(true);
        beam.InitialUpdate(true);
    }

    // The beam plays path; the light goes off and the intensity down for the laser picture.
    void Play(const CBeamPath& path)
    {
        beam.SetBeamPath(&path, true);
        beam.SetBeamOn(true);
        beam.SetBeamIntense(false);
        microscope.SwitchLight(false);
    }

    CImage Picture(LONG binning, double exposureMs) const
    {
        const SceneExposure e{params.m_XOrigin, params.m_YOrigin, params.m_Width, params.m_Height, binning, exposureMs};
        CImage picture(UINT(e.width / binning), UINT(e.height / binning), true, 16);
        scene.Render(e, picture.Buffer16());
        return picture;
    }

    // Where the system expects a position (nm) in a picture of the given binning.
    CPoint Expected(CPoint nm, LONG binning) const
    {
        return {nm.x / (params.m_NmPerPixel.cx * binning), nm.y / (params.m_NmPerPixel.cy * binning)};
    }

    SimulatedBoard board;
    VirtualClock clock;
    CScriptedHost host;
    ScopedBoard scopedBoard{board};
    ScopedClock scopedClock{clock};
    CAcquisitionParams params;
    SimulatedScene scene;
    CBeamGuiding beam{nullptr};
    CMicroscope microscope;
};

TEST_F(SceneConnectionTest, AOneFocusWaveformShowsItsSpotAtTheCalibratedPlace)
{
    const struct {
        CPoint position;  // nm in the picture frame
        LONG binning;
    } cases[] = {
        {{200000, 150000}, 2}, {{440000, 293000}, 2}, {{50000, 20000}, 1}, {{400000, 250000}, 1}, {{300000, 100000}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << " binning " << c.binning);
        CBeamPath path;
        path.AddStop(MakePointStop(c.position, 100));
        Play(path);
        ASSERT_TRUE(board.IsPlaying());
        const Spot spot = BrightestSpot(Picture(c.binning, params.m_LaserExposure));
        const CPoint expected = Expected(c.position, c.binning);
        EXPECT_NEAR(spot.x, expected.x, 1.0);
        EXPECT_NEAR(spot.y, expected.y, 1.0);
        EXPECT_GE(spot.pixels, 4u);
    }
}

TEST_F(SceneConnectionTest, AtTheDefaultExposuresTheCellAndTheLaserSpotUseMuchOfTheDisplayedRange)
{
    // The display shows the high byte: the first picture a new user sees must not be black.
    auto displayed = [](int value) { return value / 256; };
    microscope.SwitchLight(true);
    const CImage cell = Picture(params.UsableCellBinning(), params.m_CellExposure);
    const LivingSample::Neuron& neuron = scene.Sample().Neurons().front();
    auto at = [&](const SamplePoint& um) {
        const LONG bin = params.UsableCellBinning();
        const LONG x = std::lround(um.x * 1000 / scene.PixelSizeX()) - params.m_XOrigin;
        const LONG y = std::lround(um.y * 1000 / scene.PixelSizeY()) - params.m_YOrigin;
        return displayed(cell.Get16(WORD(x / bin), WORD(y / bin)));
    };
    const SamplePoint soma = neuron.parameters.soma;
    const int background = at({soma.x, soma.y - 40});
    EXPECT_GE(displayed(int(cell.Mean())), 255 / 4);
    EXPECT_LE(displayed(int(cell.Mean())), 255 / 2);
    EXPECT_GE(background, 255 / 4);
    EXPECT_GE(at(soma), 255 / 2);
    EXPECT_LE(at(soma), 255 * 3 / 4);
    EXPECT_GE(at(neuron.cone) - background, 255 / 5);

    CBeamPath path;
    path.AddStop(MakePointStop({300000, 200000}, 100));
    Play(path);
    const Spot spot = BrightestSpot(Picture(params.UsableLaserBinning(), params.m_LaserExposure));
    EXPECT_GE(displayed(spot.peak), 255 / 2);
}

TEST_F(SceneConnectionTest, NoSpotWithTheBeamOffOrTheLightOn)
{
    CBeamPath path;
    path.AddStop(MakePointStop({300000, 200000}, 100));
    Play(path);
    const int dark = SimulatedScene::Levels().dark;
    EXPECT_GT(BrightestSpot(Picture(2, 100)).peak, 10 * dark);

    beam.SetBeamOn(false);  // the off voltages steer the beam away
    EXPECT_LT(BrightestSpot(Picture(2, 100)).peak, 2 * dark);

    beam.SetBeamOn(true);
    microscope.SwitchLight(true);  // the cell picture: no laser light reaches the camera
    const CImage cell = Picture(1, 100);
    const CPoint at = Expected({300000, 200000}, 1);
    EXPECT_LT(cell.Get16(WORD(at.x), WORD(at.y)), 1.2 * SimulatedScene::Levels().background);
}

TEST_F(SceneConnectionTest, EveryFocusOfTheWaveformIsDrawnByTheTimeTheBeamSpendsThere)
{
    CBeamPath path;
    path.AddStop(MakePointStop({150000, 150000}, 60));
    path.AddStop(MakePointStop({400000, 150000}, 20));
    // A scanning focus sweeping 40 um along x around (300, 250) um, on its curve (no overlap).
    beam.m_LaserCellOverlap = 0;
    path.AddStop(MakeScanningStop({300000, 250000}, 20, 40000, 300000, 250000));
    // A laser dim enough that no spot fills the range: the peaks compare.
    SimulatedScene::Levels dim;
    dim.laserPeak = 30000;
    scene.SetLevels(dim);
    Play(path);
    const CImage picture = Picture(1, beam.GetTotalDuration());
    auto around = [&](CPoint nm, LONG halfWidth) {
        const CPoint c = Expected(nm, 1);
        return BrightestSpot(picture, CRect(c.x - halfWidth, c.y - 20, c.x + halfWidth, c.y + 20));
    };
    const Spot first = around({150000, 150000}, 20), second = around({400000, 150000}, 20);
    const int dark = SimulatedScene::Levels().dark;
    EXPECT_NEAR(double(first.peak - dark) / (second.peak - dark), 3.0, 0.3);
    const Spot line = around({300000, 250000}, 120);
    // The scan is a line 40 um long: about 144 pixels at 277 nm per pixel.
    EXPECT_GT(line.pixels, 100u * 3);
    EXPECT_NEAR(line.x, Expected({300000, 250000}, 1).x, 3.0);
    EXPECT_NEAR(line.y, Expected({300000, 250000}, 1).y, 1.0);
}

}  // namespace

namespace {

TEST(ChooseSimulatedSample, TheSampleOptionPutsALivingNeuronUnderTheMicroscope)
{
    CScriptedHost host;
    SimulatedScene scene;
    ScopedScene useScene(scene);
    ChooseSimulatedSample({"morvax", "--devices=sim"}, "CMorvaxApp::InitInstance");
    EXPECT_FALSE(scene.Sample().IsLiving());
    ChooseSimulatedSample({"--sample=neuron:12"}, "CMorvaxApp::InitInstance");
    EXPECT_TRUE(scene.Sample().IsLiving());
    EXPECT_EQ(scene.Sample().Seed(), 12u);
    EXPECT_TRUE(host.Messages().empty());

    ChooseSimulatedSample({"--sample=neuron:twelve"}, "CMorvaxApp::InitInstance");
    EXPECT_EQ(scene.Sample().Seed(), 12u);  // unchanged
    EXPECT_EQ(host.MessageTexts(),
              std::vector<CString>{"CMorvaxApp::InitInstance: the seed of neuron:SEED is a whole number from 0 to "
                                   "4294967295, not \"twelve\""});
}

}  // namespace
