// The detection pipeline of the guiding object with its default parameters on a camera-sized cell
// picture (1590 × 1060, 16-bit), next to the same chain built from OpenCV calls on one thread, and
// the whole guiding step with three foci (feedback guiding, tip outline and both areas), and the
// edge searches of one focus along a long drawn path.

#include "CellPicture.h"

#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "beam/DrawnPath.h"
#include "datapoint/AcquisitionParams.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "imaging/Filters.h"
#include "imaging/Image.h"
#include "platform/SimulatedBoard.h"

#include <benchmark/benchmark.h>

#ifdef MORVAX_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

const CImage& TheCell()
{
    static const CImage cell = CellPicture();
    return cell;
}

double WhiteShare(const CImage& image)
{
    size_t white = 0;
    for (size_t i = 0; i < image.PixelCount(); ++i) white += image.Buffer8()[i] != 0;
    return static_cast<double>(white) / image.PixelCount();
}

void DetectionPipeline(benchmark::State& state)
{
    CGuiding guiding;
    std::unique_ptr<CImage> detection;
    for (auto _ : state) {
        detection = guiding.DetectionImage(TheCell(), nullptr);
        benchmark::DoNotOptimize(detection->Buffer8());
    }
    state.counters["white"] = WhiteShare(*detection);
}
BENCHMARK(DetectionPipeline)->Unit(benchmark::kMillisecond);

// Three foci on the cell body's edge: where three rows through it, walked from the left, leave the
// first black (cell) stretch of five pixels or more.
std::vector<CPoint> FociOnTheCell(const CImage& detection)
{
    std::vector<CPoint> foci;
    for (UINT y : {detection.Height() / 2 - 40, detection.Height() / 2, detection.Height() / 2 + 40}) {
        UINT black = 0;
        for (UINT x = 20; x + 20 < detection.Width(); ++x) {
            black = detection.Get8(WORD(x), WORD(y)) == 0 ? black + 1 : 0;
            if (black >= 5 && detection.Get8(WORD(x + 1), WORD(y)) != 0) {
                foci.emplace_back(LONG(x) - 4, LONG(y));
                break;
            }
        }
    }
    return foci;
}

void GuidingStepThreeFoci(benchmark::State& state)
{
    SimulatedBoard board;
    ScopedBoard scopedBoard(board);
    CScriptedHost host;
    CBeamGuiding beam(nullptr);
    beam.InitialUpdate(false);
    CGuiding guiding;
    guiding.m_MaxStepSize = 20000;

    CAcquisitionParams params;  // 1590 × 1060 pixels of 277 nm
    CDataPointDoc dataPoint(params);
    *dataPoint.m_pCell = TheCell();
    const std::unique_ptr<CImage> detection = guiding.DetectionImage(TheCell(), nullptr);
    CBeamPath path;
    int n = 0;
    for (const CPoint& pixel : FociOnTheCell(*detection)) {
        auto* focus = new CBeamStop;
        focus->m_Position = dataPoint.PixelToNm(pixel);
        focus->m_Direction = CPoint(600, 0);
        focus->m_Speed = 3600;
        focus->m_Dwell = 100;
        focus->m_Range = 5000;  // tip outline within about 13 pixels
        focus->m_Degree = 3;
        focus->m_UnitSize = CPoint(params.m_NmPerPixel.cx, params.m_NmPerPixel.cy);
        // The first focus follows a drawn path back into the cell, for the axon area.
        if (n++ == 0) focus->m_Points = {dataPoint.PixelToNm(CPoint(pixel.x - 150, pixel.y)), dataPoint.PixelToNm(CPoint(pixel.x + 60, pixel.y))};
        path.AddStop(focus);
    }
    state.counters["foci"] = static_cast<double>(path.GetCount());

    for (auto _ : state) {
        state.PauseTiming();
        beam.SetBeamPath(&path, false);
        state.ResumeTiming();
        guiding.GuidingStep(dataPoint, &beam, 5);
        benchmark::DoNotOptimize(dataPoint.m_pLaserPath.get());
    }
    // What the step did: how far the foci moved, how many outline pixels they traced, their areas.
    double moved = 0, outline = 0, cellArea = 0, axonArea = 0;
    auto before = path.Stops().begin();
    for (const CBeamStop* focus : dataPoint.m_pLaserPath->Stops()) {
        moved += std::abs(focus->m_Position.x - (*before)->m_Position.x);
        outline += focus->m_pMarkers ? double(focus->m_pMarkers->size()) : 0;
        cellArea += focus->m_AuxB;
        axonArea += focus->m_AuxA;
        ++before;
    }
    state.counters["moved_nm"] = moved;
    state.counters["outline_px"] = outline;
    state.counters["cell_um2"] = cellArea / 1e6;
    state.counters["axon_um2"] = axonArea / 1e6;
}
BENCHMARK(GuidingStepThreeFoci)->Unit(benchmark::kMillisecond);

// The feedback step of one focus on a drawn path of 40 control points zigzagging across the picture,
// with the whole guide line black: both edge searches walk the path to its ends in 0.1-pixel steps.
void FeedbackStepLongBlackPath(benchmark::State& state)
{
    CScriptedHost host;
    CGuiding guiding;
    guiding.m_CellArea = guiding.m_AxonArea = false;  // the searches only

    CAcquisitionParams params;  // 1590 × 1060 pixels of 277 nm
    CDataPointDoc dataPoint(params);
    dataPoint.m_pCone = std::make_unique<CImage>(1590, 1060, true, 8);  // all black
    dataPoint.m_pCone->SetStorageDepth(1);
    CBeamStop focus;
    focus.m_UnitSize = CPoint(params.m_NmPerPixel.cx, params.m_NmPerPixel.cy);
    focus.m_Speed = 3600;
    for (int i = 0; i < 40; ++i) focus.m_Points.push_back(dataPoint.PixelToNm(CPoint(100 + 36 * i, i % 2 ? 300 : 700)));
    focus.m_Position = focus.m_Points[20];
    std::vector<CPoint> sampled;
    focus.Sample(sampled);
    state.counters["path_px"] = PathLength(sampled, -1, 1.0);

    for (auto _ : state) {
        CBeamStop moved(focus);
        guiding.FeedbackStep(dataPoint, moved, 5);
        benchmark::DoNotOptimize(moved.m_Position);
    }
}
BENCHMARK(FeedbackStepLongBlackPath)->Unit(benchmark::kMillisecond);

#ifdef MORVAX_WITH_OPENCV

cv::Mat MatOf(const CImage& image)
{
    return cv::Mat(int(image.Height()), int(image.Width()), CV_16U, const_cast<WORD*>(image.Buffer16()));
}

// Keeps the 4-connected regions of the non-zero pixels of mask whose fill count (1 + adjacent pairs,
// counted here as pixels, the nearest measure OpenCV offers) passes keep.
template <typename Keep>
void FilterRegions(const cv::Mat& mask, cv::Mat& out, Keep keep)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 4, CV_32S);
    std::vector<uchar> lut(size_t(n), 0);
    for (int i = 1; i < n; ++i) lut[size_t(i)] = keep(stats.at<int>(i, cv::CC_STAT_AREA)) ? 255 : 0;
    out.create(mask.size(), CV_8U);
    const int* label = labels.ptr<int>();
    uchar* o = out.ptr<uchar>();
    for (size_t i = 0, count = mask.total(); i < count; ++i) o[i] = lut[size_t(label[i])];
}

// The default chain with OpenCV calls: the four size-4 edge kernels with absolute values added
// with saturation, the mean threshold of the 7 × 7 box mean, cropped borders, one gap filling pass
// of distance 2 (from shifted copies), small white specks erased, the large black regions made the
// white background, and the borders repeated.
cv::Mat OpenCVChain(const cv::Mat& cell)
{
    const int w = cell.cols, h = cell.rows;
    cv::Mat edges = cv::Mat::zeros(cell.size(), CV_16U), response, magnitude;
    for (EdgeDirection d : {kEdgeA, kEdgeB, kEdgeC, kEdgeD}) {
        cv::Mat kernel(4, 4, CV_32F);
        for (int i = 0; i < 16; ++i) kernel.at<float>(i / 4, i % 4) = float(EdgeKernel(4, d)[i]);
        cv::filter2D(cell, response, CV_32F, kernel, cv::Point(0, 0), 0, cv::BORDER_CONSTANT);
        magnitude = cv::abs(response);
        magnitude.convertTo(magnitude, CV_16U);
        cv::add(edges, magnitude, edges);  // saturating
    }
    const double threshold = cv::mean(edges)[0];
    cv::Mat box, mask;
    cv::boxFilter(edges, box, CV_32F, cv::Size(7, 7));
    cv::compare(box, threshold, mask, cv::CMP_GT);

    const int crop = 10;
    mask.rowRange(0, crop).setTo(0);
    mask.rowRange(h - crop, h).setTo(0);
    mask.colRange(0, crop).setTo(0);
    mask.colRange(w - crop, w).setTo(0);

    const int d = 2;
    const cv::Rect inner(d, d, w - 2 * d, h - 2 * d);
    cv::Mat gaps = cv::Mat::zeros(inner.size(), CV_8U), pair;
    const int pairs[4][2] = {{d, d}, {d, -d}, {d, 0}, {0, d}};
    for (const auto& p : pairs) {
        cv::bitwise_and(mask(inner + cv::Point(p[0], p[1])), mask(inner - cv::Point(p[0], p[1])), pair);
        cv::bitwise_or(gaps, pair, gaps);
    }
    cv::Mat innerMask = mask(inner);
    cv::bitwise_or(innerMask, gaps, innerMask);

    cv::Mat erased, background;
    FilterRegions(mask, erased, [](int area) { return area >= 10000; });
    cv::Mat black = erased == 0;
    FilterRegions(black, background, [](int area) { return area > 10000; });

    cv::Mat result;
    cv::copyMakeBorder(background(cv::Rect(crop, crop, w - 2 * crop, h - 2 * crop)), result, crop, crop, crop, crop,
                       cv::BORDER_REPLICATE);
    return result;
}

void OpenCV_DetectionChain(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat cell = MatOf(TheCell());
    cv::Mat result;
    for (auto _ : state) {
        result = OpenCVChain(cell);
        benchmark::DoNotOptimize(result.data);
    }
    state.counters["white"] = double(cv::countNonZero(result)) / double(result.total());
}
BENCHMARK(OpenCV_DetectionChain)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
