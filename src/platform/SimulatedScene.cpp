/*
 * Produces the simulated sensor frames. With the light on, the sample's neurons are painted as
 * capsules and discs onto a sampling grid, averaged into binned pixels and laid on an unevenly lit
 * background. With the light off, the dark level gets Gaussian laser spots at the beam's dwell
 * places. Finish scales the result by the exposure time against a 100 ms reference, adds seeded
 * noise and rounds to 16-bit pixels. Before each render, and whenever the attached board's call
 * observer fires, Advance brings the sample to the clock's tick with the beam's dwells in stage
 * micrometres.
 */
#include "platform/SimulatedScene.h"

#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"

#include <algorithm>
#include <cmath>

namespace {
// A 100 ms exposure keeps the levels as they are; 50 ms halves them.
constexpr double kReferenceExposureMs = 100;
constexpr int kLightLine = 0;
constexpr int kIntensityLine = 1;
// Sub-samples per axis of a binned pixel: beyond this a binned pixel takes a grid of its sensor pixels.
constexpr int kMaxSubSamples = 4;
// 2048 codes span 10 volts, which gives 204.8 codes per volt.
constexpr double kCodesPerVolt = 2048 / 10.0;

// Relative thickness of the parts of a neuron (1: the soma's full brightness).
constexpr float kSomaLevel = 1.0f;
constexpr float kNucleusLevel = 0.8f;
constexpr float kNeuriteLevel = 0.8f;
constexpr float kConeLevel = 0.9f;
constexpr float kFilopodiumLevel = 0.25f;

// A fast local generator: one 64-bit draw gives two nearly normal deviates (sums of four bytes).
class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed) : m_State(seed) {}
    // Each draw steps the state by a fixed amount and mixes it. The low 32 bits give a and the
    // high 32 bits give b, so one seed always yields the same sequence.
    void Pair(float& a, float& b)
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const auto sum4 = [](uint64_t v) {
            // Each byte is 0 to 255, so a sum lies between 0 and 1020 and a deviate between about
            // -3.45 and 3.45.
            return static_cast<float>((v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF) + ((v >> 24) & 0xFF));
        };
        // Four bytes sum to 510 on average with a standard deviation of 147.8.
        a = (sum4(z) - 510.0f) * (1.0f / 147.8f);
        b = (sum4(z >> 32) - 510.0f) * (1.0f / 147.8f);
    }

private:
    uint64_t m_State;
};

// A volt value of a board code: the middle of the voltages that truncate to it.
double CodeToVolts(int16_t code)
{
    // Code 3 gives 3.5 / 204.8 volts and code -3 gives -3.5 / 204.8. Code 0 stays 0, since
    // voltages on both sides of zero truncate to it.
    const double middle = code > 0 ? code + 0.5 : code < 0 ? code - 0.5 : 0.0;
    return middle / kCodesPerVolt;
}

// Paints thickness on a grid of sample points of a binned picture (up to kMaxSubSamples per axis
// in each binned pixel), from shapes given in sensor coordinates.
class ShapePainter {
public:
    // grid: the sample points, all 0 (resized here); with one sample point per binned pixel the
    // picture's own levels.
    ShapePainter(const SceneExposure& e, std::vector<float>& grid)
        : m_E(e), m_Bin(std::max(1, e.binning)), m_Sub(std::min(m_Bin, kMaxSubSamples)),
          m_Width(e.width / m_Bin * m_Sub), m_Height(e.height / m_Bin * m_Sub),
          m_Step(static_cast<double>(m_Bin) / m_Sub),
          m_Thickness(grid)
    {
        // Grid size example: width 512 with binning 8 gives 64 binned columns with 4 sub-samples
        // each, so 256 grid columns 2 sensor pixels apart. Binning 2 gives one grid point per
        // sensor pixel.
        m_Thickness.assign(static_cast<size_t>(m_Width) * m_Height, 0.0f);
    }

    static bool SamplesEveryPixelOnce(const SceneExposure& e)
    {
        // True only for binning 1 or less, where the grid is the binned picture itself.
        return std::min(std::max(1, e.binning), kMaxSubSamples) == 1;
    }

    // A capsule from a to b of radius r (sensor pixels): the picture takes the larger thickness.
    void Capsule(double ax, double ay, double bx, double by, double r, float level)
    {
        Paint(ax, ay, bx, by, r, level, false);
    }
    // Blends level in over the disc, whatever was there.
    void BlendDisc(double cx, double cy, double r, float level) { Paint(cx, cy, cx, cy, r, level, true); }

    // The mean thickness of each binned pixel into binned (all 0).
    void AverageInto(std::vector<float>& binned) const
    {
        const int w = m_Width / m_Sub;
        // Each grid point adds 1/sub² of its thickness: with 4 sub-samples that is 1/16 each, so
        // the 16 points make the mean.
        const float share = 1.0f / static_cast<float>(m_Sub * m_Sub);
        for (int gy = 0; gy < m_Height; ++gy) {
            float* row = &binned[static_cast<size_t>(gy / m_Sub) * w];
            const float* grid = &m_Thickness[static_cast<size_t>(gy) * m_Width];
            for (int gx = 0; gx < m_Width; ++gx) row[gx / m_Sub] += grid[gx] * share;
        }
    }

private:
    // Sensor pixel centres lie on whole numbers: with step 2, grid point 0 sits at origin + 0.5,
    // between sensor pixels 0 and 1.
    double SampleX(int gx) const { return m_E.originX + (gx + 0.5) * m_Step - 0.5; }
    double SampleY(int gy) const { return m_E.originY + (gy + 0.5) * m_Step - 0.5; }

    void Paint(double ax, double ay, double bx, double by, double r, float level, bool blend)
    {
        // The box is widened by r + 1 to hold the antialiased edge. A shape outside the window
        // gives an empty range and paints nothing.
        const double reach = r + 1.0;
        // Grid points of the shape's bounding box.
        auto gridX = [&](double x) { return (x - m_E.originX) / m_Step; };
        auto gridY = [&](double y) { return (y - m_E.originY) / m_Step; };
        const int x0 = std::max(0, static_cast<int>(std::floor(gridX(std::min(ax, bx) - reach))));
        const int x1 = std::min(m_Width - 1, static_cast<int>(std::ceil(gridX(std::max(ax, bx) + reach))));
        const int y0 = std::max(0, static_cast<int>(std::floor(gridY(std::min(ay, by) - reach))));
        const int y1 = std::min(m_Height - 1, static_cast<int>(std::ceil(gridY(std::max(ay, by) + reach))));
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        for (int gy = y0; gy <= y1; ++gy) {
            const double py = SampleY(gy);
            for (int gx = x0; gx <= x1; ++gx) {
                const double px = SampleX(gx);
                // t is the position of the nearest point along the segment, clamped to its ends; a
                // zero-length segment becomes a disc around a.
                const double t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(px - ax - t * dx, py - ay - t * dy);
                // Antialiased edge one sensor pixel wide.
                const float cover = static_cast<float>(std::clamp(r + 0.5 - d, 0.0, 1.0));
                // With r 2, a point 2.2 away is covered 0.3, and nothing beyond r + 0.5 is
                // covered.
                if (cover <= 0) continue;
                float& pixel = m_Thickness[static_cast<size_t>(gy) * m_Width + gx];
                // Blending moves the value towards level by cover: a nucleus at full cover turns
                // soma thickness 1 into 0.8.
                if (blend) pixel += cover * (level - pixel);
                else pixel = std::max(pixel, cover * level);
            }
        }
    }

    const SceneExposure& m_E;
    const int m_Bin, m_Sub, m_Width, m_Height;
    const double m_Step;
    std::vector<float>& m_Thickness;
};
}  // namespace

SimulatedScene::SimulatedScene()
    : m_Sample(LivingSample::StillCell()), m_pSelf(std::make_shared<const SimulatedScene*>(this))
{
}

SimulatedScene::~SimulatedScene() = default;

void SimulatedScene::AttachBoard(const SimulatedBoard* board)
{
    if (m_pBoard == board) return;
    // The board left behind may be gone already: it is not touched. Should it still call, the scene
    // only brings its sample to the present.
    m_pBoard = board;
    if (!m_pBoard) return;
    // The board's observer holds only a weak copy of m_pSelf, which dies with the scene, so calls
    // after destruction find nothing to advance.
    std::weak_ptr<const SimulatedScene*> self = m_pSelf;
    m_pBoard->SetCallObserver([self] {
        if (const auto scene = self.lock()) (*scene)->Advance();
    });
}

void SimulatedScene::SetSample(LivingSample sample)
{
    m_Sample = std::move(sample);
}

void SimulatedScene::SetPixelSize(double xNm, double yNm)
{
    if (xNm > 0) m_PixelNmX = xNm;
    if (yNm > 0) m_PixelNmY = yNm;
}

void SimulatedScene::SetPictureOrigin(int32_t x, int32_t y)
{
    m_PictureOriginX = x;
    m_PictureOriginY = y;
}

bool SimulatedScene::LightOn() const
{
    return !m_pBoard || m_pBoard->Line(kLightLine);
}

void SimulatedScene::Render(const SceneExposure& e, uint16_t* out) const
{
    const int32_t bin = std::max(1, e.binning);
    const int32_t w = std::max(0, e.width / bin), h = std::max(0, e.height / bin);
    // A window smaller than one binned pixel leaves out untouched.
    if (w == 0 || h == 0) return;
    // The origin is set before Advance because Advance places the beam dwells relative to it.
    m_PictureOriginX = e.originX;
    m_PictureOriginY = e.originY;
    Advance();
    std::vector<float>& level = m_Level;
    if (LightOn()) {
        RenderSample(e, level);
        // The noise is divided by the binning: binning 4 gives a quarter of it.
        Finish(e, level.data(), m_Levels.noise / bin, out);
    } else {
        level.assign(static_cast<size_t>(w) * h, static_cast<float>(m_Levels.dark));
        RenderBeam(e, level.data());
        Finish(e, level.data(), m_Levels.darkNoise / bin, out);
    }
}

void SimulatedScene::RenderSample(const SceneExposure& e, std::vector<float>& level) const
{
    const int32_t bin = std::max(1, e.binning);
    const int32_t w = e.width / bin, h = e.height / bin;
    const bool direct = ShapePainter::SamplesEveryPixelOnce(e);
    // With binning 1 the painter writes straight into level; otherwise it writes into
    // m_SubSamples, which is averaged into level below.
    ShapePainter painter(e, direct ? level : m_SubSamples);
    const double toPixelX = 1000 / m_PixelNmX, toPixelY = 1000 / m_PixelNmY;
    // Pixel sizes are in nm, so 1000/nm is pixels per µm: 250 nm gives 4. Radii use the geometric
    // mean so that non-square pixels still give one radius.
    const double toPixel = std::sqrt(toPixelX * toPixelY);  // radii
    for (const LivingSample::Neuron& neuron : m_Sample.Neurons()) {
        const NeuronParameters& p = neuron.parameters;
        auto capsule = [&](const SamplePoint& a, const SamplePoint& b, double radiusUm, float value) {
            painter.Capsule(a.x * toPixelX, a.y * toPixelY, b.x * toPixelX, b.y * toPixelY, radiusUm * toPixel, value);
        };
        // Order matters only for the nucleus. The capsules take the maximum among themselves, and
        // the nucleus disc is blended last so that it lowers the soma to its own level.
        for (size_t i = 1; i < neuron.neurite.size(); ++i)
            capsule(neuron.neurite[i - 1], neuron.neurite[i], p.neuriteWidth / 2, kNeuriteLevel);
        capsule(neuron.neurite.back(), neuron.cone, p.neuriteWidth / 2, kNeuriteLevel);
        capsule(neuron.cone, neuron.cone, p.coneRadius, kConeLevel);
        for (const LivingSample::Filopodium& f : neuron.filopodia) {
            const double angle = neuron.heading + f.angle;
            // Filopodia start at 0.8 of the cone radius from the cone centre and point along the
            // heading plus their own angle.
            const double base = p.coneRadius * 0.8;
            const SamplePoint from{neuron.cone.x + base * std::cos(angle), neuron.cone.y + base * std::sin(angle)};
            const SamplePoint to{from.x + f.length * std::cos(angle), from.y + f.length * std::sin(angle)};
            capsule(from, to, p.filopodiumWidth / 2, kFilopodiumLevel);
        }
        capsule(p.soma, p.soma, p.somaRadius, kSomaLevel);
        painter.BlendDisc(p.soma.x * toPixelX, p.soma.y * toPixelY, p.nucleusRadius * toPixel, kNucleusLevel);
    }
    if (!direct) {
        level.assign(static_cast<size_t>(w) * h, 0.0f);
        painter.AverageInto(level);
    }
    // The cell's thickness becomes light on the unevenly lit background.
    const float background = static_cast<float>(m_Levels.background), cell = static_cast<float>(m_Levels.cell);
    std::vector<float> columnLevel(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) {
        // This is the centre of the binned pixel in sensor pixels: binning 4, column 0 gives
        // origin + 1.5. Across the sensor the column term runs from -5% to +5% of the background.
        const double sx = e.originX + x * bin + (bin - 1) / 2.0;
        columnLevel[x] = static_cast<float>(background * 0.1 * (sx / kSensorColumns - 0.5));
    }
    for (int32_t y = 0; y < h; ++y) {
        const double sy = e.originY + y * bin + (bin - 1) / 2.0;
        // Across the sensor the row factor runs from 0.97 to 1.03 of the background.
        const float rowLevel = static_cast<float>(background * (1 + 0.06 * (sy / kSensorRows - 0.5)));
        float* row = &level[static_cast<size_t>(y) * w];
        for (int32_t x = 0; x < w; ++x) row[x] = rowLevel + columnLevel[x] + cell * row[x];
    }
}

// Without a board or a mapper there are no dwells. A board that is not playing holds its present
// voltages for the whole exposure. A playing board gives runs of equal four-code frames, each
// weighted by its length: 6 equal frames then 4 others out of 10 give 0.6 and 0.4. A trailing
// partial frame is ignored.
std::vector<SimulatedScene::Dwell> SimulatedScene::BeamDwells() const
{
    std::vector<Dwell> dwells;
    if (!m_pBoard || !m_BeamMapper) return dwells;
    auto add = [&](const double volts[4], double fraction) {
        double x = 0, y = 0;
        // A place the mapper rejects is dropped together with its fraction.
        if (!m_BeamMapper(volts, x, y)) return;
        // Consecutive frames at the same place make one dwell.
        if (!dwells.empty() && dwells.back().x == x && dwells.back().y == y) dwells.back().fraction += fraction;
        else dwells.push_back({x, y, fraction});
    };
    if (!m_pBoard->IsPlaying()) {
        const double volts[4] = {m_pBoard->Voltage(0), m_pBoard->Voltage(1), m_pBoard->Voltage(2),
                                 m_pBoard->Voltage(3)};
        add(volts, 1.0);
        return dwells;
    }
    const std::vector<int16_t> buffer = m_pBoard->PlayedBuffer();
    const size_t frames = buffer.size() / 4;
    if (frames == 0) return dwells;
    const double perFrame = 1.0 / frames;
    for (size_t first = 0; first < frames;) {
        const int16_t* codes = &buffer[first * 4];
        size_t last = first + 1;
        while (last < frames && std::equal(codes, codes + 4, &buffer[last * 4])) ++last;
        const double volts[4] = {CodeToVolts(codes[0]), CodeToVolts(codes[1]), CodeToVolts(codes[2]),
                                 CodeToVolts(codes[3])};
        add(volts, (last - first) * perFrame);
        first = last;
    }
    return dwells;
}

void SimulatedScene::Advance() const
{
    // A still sample needs no update, so the board is not consulted.
    if (!m_Sample.IsLiving()) return;
    // Window pixels become stage micrometres: origin 100, dwell x 20 and 250 nm pixels give 30 µm.
    std::vector<BeamDwell> onStage;
    for (const Dwell& d : BeamDwells())
        onStage.push_back({{(m_PictureOriginX + d.x) * m_PixelNmX / 1000, (m_PictureOriginY + d.y) * m_PixelNmY / 1000},
                           d.fraction});
    const bool intense = m_pBoard && m_pBoard->Line(kIntensityLine);
    m_Sample.SetBeam(std::move(onStage), intense);
    m_Sample.AdvanceTo(CurrentClock().TickCount());
}

void SimulatedScene::RenderBeam(const SceneExposure& e, float* level) const
{
    const int32_t bin = std::max(1, e.binning);
    const int32_t w = e.width / bin, h = e.height / bin;
    const bool intense = m_pBoard && m_pBoard->Line(kIntensityLine);
    // The spot on the sensor (sensor pixels), widened by the mean over a binned pixel's sensor pixels
    // (the variance of a box of b pixels is (b^2 - 1) / 12) with its light kept.
    const double spotSigma = m_Levels.spotSigmaUm * 1000 / std::sqrt(m_PixelNmX * m_PixelNmY);
    const double sigma2 = spotSigma * spotSigma + (bin * bin - 1) / 12.0;
    const double radius = 3 * std::sqrt(sigma2);
    const double inverse2Sigma2 = 1 / (2 * sigma2);
    // Example: spot sigma 1 and binning 3 give sigma2 of 1 + 8/12 ≈ 1.67 and a peak of 0.6 of
    // laserPeak, so the same total light falls over a wider spot, drawn out to three sigma.
    const double peak = m_Levels.laserPeak * (intense ? m_Levels.intenseFactor : 1.0) * spotSigma * spotSigma / sigma2;
    for (const Dwell& d : BeamDwells()) {
        // Sensor coordinates inside the window; the binned pixel's centre is the mean of its sensor pixels'.
        const double sx = e.originX + d.x, sy = e.originY + d.y;
        // These bounds invert the centre formula below, so the range covers the binned pixels
        // whose centre lies within radius of the spot.
        const int x0 = std::max(0, static_cast<int>(std::floor((sx - radius - e.originX - (bin - 1) / 2.0) / bin)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil((sx + radius - e.originX - (bin - 1) / 2.0) / bin)));
        const int y0 = std::max(0, static_cast<int>(std::floor((sy - radius - e.originY - (bin - 1) / 2.0) / bin)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil((sy + radius - e.originY - (bin - 1) / 2.0) / bin)));
        const double amplitude = peak * d.fraction;
        for (int y = y0; y <= y1; ++y) {
            const double py = e.originY + y * bin + (bin - 1) / 2.0 - sy;
            for (int x = x0; x <= x1; ++x) {
                const double px = e.originX + x * bin + (bin - 1) / 2.0 - sx;
                const double light = amplitude * std::exp(-(px * px + py * py) * inverse2Sigma2);
                level[static_cast<size_t>(y) * w + x] += static_cast<float>(light);
            }
        }
    }
}

void SimulatedScene::Finish(const SceneExposure& e, const float* level, double noise, uint16_t* out) const
{
    const int32_t bin = std::max(1, e.binning);
    const size_t count = static_cast<size_t>(e.width / bin) * (e.height / bin);
    // A negative exposure time gives scale 0 and so an all-zero frame. The noise is scaled
    // together with the level.
    const float scale = static_cast<float>(std::max(0.0, e.exposureMs) / kReferenceExposureMs);
    const float sigma = static_cast<float>(noise);
    // The seed mixes the sample's seed with a per-render counter: successive frames differ, yet a
    // run with the same seed repeats.
    NoiseSource source(m_Sample.Seed() * 0x100000001B3ull + ++m_Exposures);
    auto store = [&](size_t i, float deviate) {
        const float v = (level[i] + sigma * deviate) * scale;
        // The value is clamped to 0..65535, then adding 0.5 before truncation rounds it to the
        // nearest integer.
        out[i] = static_cast<uint16_t>(std::clamp(v, 0.0f, 65535.0f) + 0.5f);
    };
    size_t i = 0;
    for (; i + 1 < count; i += 2) {
        float a = 0, b = 0;
        source.Pair(a, b);
        store(i, a);
        store(i + 1, b);
    }
    // An odd count takes one more draw and leaves b unused.
    if (i < count) {
        float a = 0, b = 0;
        source.Pair(a, b);
        store(i, a);
    }
}

namespace {
SimulatedScene* g_Scene = nullptr;
}

SimulatedScene& CurrentScene()
{
    // This scene is used while no scene is set, and SetCurrentScene(nullptr) returns to it. A
    // scene that is set is not owned and must outlive its use.
    static SimulatedScene defaultScene;
    return g_Scene ? *g_Scene : defaultScene;
}

void SetCurrentScene(SimulatedScene* scene)
{
    g_Scene = scene;
}
