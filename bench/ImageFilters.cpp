// The detection filters on a camera-sized cell picture (1590 × 1060, 16-bit), each next to the
// nearest OpenCV call on one thread, and the whole chain with the default guiding parameters.

#include "CellPicture.h"

#include "imaging/Filters.h"
#include "imaging/Image.h"

#include <benchmark/benchmark.h>

#ifdef MORVAX_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// The step parameters are shared by the chain, the per-step inputs and the per-step benchmarks, so
// each step is timed on the same input the chain gives it. A box radius of 3 becomes a 7 × 7
// window in the OpenCV comparison.
constexpr WORD kBoxRadius = 3;
constexpr WORD kCropBorders = 10;
constexpr WORD kFillGaps = 2;
constexpr DWORD kEraseSmallerThan = 10000;
constexpr DWORD kFloodFillOutside = 10000;

// Edge accumulation of the four kernels of one size, divisor 1 (edge filter start = stop).
CImage EdgeImage(const CImage& cell, int size)
{
    // Each kernel's output is written into kernelOut and then added into edges by AddSaturating,
    // so the four directions accumulate in one 16-bit image.
    CImage edges(cell.Width(), cell.Height(), true, 16), kernelOut(cell.Width(), cell.Height(), true, 16);
    for (EdgeDirection d : {kEdgeA, kEdgeB, kEdgeC, kEdgeD}) {
        cell.Convolve(static_cast<WORD>(size), EdgeKernel(size, d), 1, kernelOut);
        edges.AddSaturating(kernelOut);
    }
    return edges;
}

LONG EdgeThreshold(const CImage& edges)
{
    // With the level at 100 the threshold is the mean itself, cut to a LONG; a mean of 523.7 gives
    // 52370 / 100 = 523.7, stored as 523.
    return static_cast<LONG>(edges.Mean() * 100 / 100);  // median level 100 %
}

// The detection chain with the default guiding parameters, steps 1 to 8 and the border extension.
CImage DefaultChain(const CImage& cell)
{
    // The size-4 edge image feeds both the threshold and BoxThreshold. The result is an 8-bit mask
    // changed in place, so the order of these calls is the order of the chain.
    const CImage edges = EdgeImage(cell, 4);
    CImage result(cell.Width(), cell.Height(), true, 8);
    result.BoxThreshold(kBoxRadius, EdgeThreshold(edges), edges);
    // The border cleared here by kCropBorders is extended back by the same amount after the flood
    // fill, at the end of the chain.
    result.CropBorders(kCropBorders, 0);
    result.FillGaps(kFillGaps);
    result.EraseSmallerThan(kEraseSmallerThan);
    result.FloodFillOutside(kFloodFillOutside);
    result.ExtendBorders(kCropBorders);
    return result;
}

// The inputs of each step, made once.
struct Inputs {
    // Members initialise in declaration order, and each later member is built from the earlier
    // ones by the functions below. Moving thresholded above edges or threshold would read them
    // before they exist.
    CImage cell = CellPicture();
    CImage edges = EdgeImage(cell, 4);
    LONG threshold = EdgeThreshold(edges);
    CImage thresholded = Thresholded();  // steps 2 and 3: input of FillGaps
    CImage gapsFilled = GapsFilled();    // input of EraseSmallerThan
    CImage erased = Erased();            // input of FloodFillOutside

    CImage Thresholded() const
    {
        CImage r(cell.Width(), cell.Height(), true, 8);
        r.BoxThreshold(kBoxRadius, threshold, edges);
        r.CropBorders(kCropBorders, 0);
        return r;
    }
    CImage GapsFilled() const
    {
        CImage r = thresholded;
        r.FillGaps(kFillGaps);
        return r;
    }
    CImage Erased() const
    {
        CImage r = gapsFilled;
        r.EraseSmallerThan(kEraseSmallerThan);
        return r;
    }
};

// Built on the first call and shared by every benchmark, so the cell picture and the step inputs
// are made once per process and never enter a timing.
const Inputs& TheInputs()
{
    static const Inputs inputs;
    return inputs;
}

// The share of nonzero pixels in an 8-bit image, reported as the counter "white" so a result can
// be compared across runs. For example, 530 000 nonzero pixels of 1 685 400 give about 0.31.
double WhiteShare(const CImage& image)
{
    size_t white = 0;
    for (size_t i = 0; i < image.PixelCount(); ++i) white += image.Buffer8()[i] != 0;
    return static_cast<double>(white) / image.PixelCount();
}

void Convolve4(benchmark::State& state)
{
    const Inputs& in = TheInputs();
    // out is allocated once outside the loop, so the timing covers only the convolution with the A
    // kernel, one of the four that EdgeImage adds up.
    CImage out(in.cell.Width(), in.cell.Height(), true, 16);
    for (auto _ : state) {
        in.cell.Convolve(4, EdgeKernel(4, kEdgeA), 1, out);
        benchmark::DoNotOptimize(out.Buffer16());
    }
}
BENCHMARK(Convolve4)->Unit(benchmark::kMillisecond);

void BoxThreshold3(benchmark::State& state)
{
    const Inputs& in = TheInputs();
    CImage out(in.cell.Width(), in.cell.Height(), true, 8);
    for (auto _ : state) {
        out.BoxThreshold(kBoxRadius, in.threshold, in.edges);
        benchmark::DoNotOptimize(out.Buffer8());
    }
    // The counter is taken after the loop from the last iteration's mask, so it is not timed.
    state.counters["white"] = WhiteShare(out);
}
BENCHMARK(BoxThreshold3)->Unit(benchmark::kMillisecond);

// In-place filters run on a fresh copy of their input each time; the copy is not timed.
template <typename Filter>
void InPlace(benchmark::State& state, const CImage& input, Filter filter)
{
    // The copy inside the loop is paused out of the timing; each filter changes the image, and
    // every iteration must start from the same input.
    CImage image = input;
    for (auto _ : state) {
        state.PauseTiming();
        image = input;
        state.ResumeTiming();
        filter(image);
        benchmark::DoNotOptimize(image.Buffer8());
    }
    state.counters["white"] = WhiteShare(image);
}

void FillGaps2(benchmark::State& state)
{
    InPlace(state, TheInputs().thresholded, [](CImage& image) { image.FillGaps(kFillGaps); });
}
BENCHMARK(FillGaps2)->Unit(benchmark::kMillisecond);

void EraseSmallerThan10000(benchmark::State& state)
{
    InPlace(state, TheInputs().gapsFilled, [](CImage& image) { image.EraseSmallerThan(kEraseSmallerThan); });
}
BENCHMARK(EraseSmallerThan10000)->Unit(benchmark::kMillisecond);

void FloodFillOutside10000(benchmark::State& state)
{
    InPlace(state, TheInputs().erased, [](CImage& image) { image.FloodFillOutside(kFloodFillOutside); });
}
BENCHMARK(FloodFillOutside10000)->Unit(benchmark::kMillisecond);

void DefaultDetectionChain(benchmark::State& state)
{
    const Inputs& in = TheInputs();
    // Each iteration builds a whole chain result, including EdgeImage and its images, so this
    // timing covers every step and its allocations.
    CImage result;
    for (auto _ : state) {
        result = DefaultChain(in.cell);
        benchmark::DoNotOptimize(result.Buffer8());
    }
    state.counters["white"] = WhiteShare(result);
}
BENCHMARK(DefaultDetectionChain)->Unit(benchmark::kMillisecond);

#ifdef MORVAX_WITH_OPENCV

// Wraps the CImage buffer in a cv::Mat header that uses the given data without copying it. The
// const_cast is needed because that constructor takes a non-const pointer; the benchmarks only
// read these Mats.
cv::Mat MatOf(const CImage& image)
{
    if (image.Depth() == 16)
        return cv::Mat(int(image.Height()), int(image.Width()), CV_16U, const_cast<WORD*>(image.Buffer16()));
    return cv::Mat(int(image.Height()), int(image.Width()), CV_8U, const_cast<BYTE*>(image.Buffer8()));
}

void OpenCV_Filter2D(benchmark::State& state)
{
    // One OpenCV thread, so its time compares with the single-threaded filters here.
    cv::setNumThreads(1);
    const cv::Mat src = MatOf(TheInputs().cell);
    cv::Mat kernel(4, 4, CV_32F);
    // Copies the 16 kernel values row by row: index i goes to row i / 4, column i % 4, so i = 6
    // lands in row 1, column 2.
    for (int i = 0; i < 16; ++i) kernel.at<float>(i / 4, i % 4) = float(EdgeKernel(4, kEdgeA)[i]);
    cv::Mat dst;
    for (auto _ : state) {
        cv::filter2D(src, dst, CV_32F, kernel);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(OpenCV_Filter2D)->Unit(benchmark::kMillisecond);

void OpenCV_BoxFilterCompare(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat src = MatOf(TheInputs().edges);
    cv::Mat box, mask;
    for (auto _ : state) {
        // A normalised 7 × 7 box mean at the 16-bit source depth is compared with the threshold
        // using greater-than, giving a 255/0 mask as the nearest match to BoxThreshold.
        cv::boxFilter(src, box, -1, cv::Size(2 * kBoxRadius + 1, 2 * kBoxRadius + 1));
        cv::compare(box, double(TheInputs().threshold), mask, cv::CMP_GT);
        benchmark::DoNotOptimize(mask.data);
    }
}
BENCHMARK(OpenCV_BoxFilterCompare)->Unit(benchmark::kMillisecond);

void OpenCV_ConnectedComponentsMask(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat src = MatOf(TheInputs().gapsFilled);
    cv::Mat labels, stats, centroids, out(src.size(), CV_8U);
    std::vector<BYTE> keep;
    for (auto _ : state) {
        // Uses 4-connected labelling, in which label 0 is the background, so keep[0] stays 0 and
        // the loop starts at 1. Components of at least kEraseSmallerThan pixels map to 255 and all
        // others to 0; then each pixel's label is mapped through keep.
        const int n = cv::connectedComponentsWithStats(src, labels, stats, centroids, 4, CV_32S);
        keep.assign(size_t(n), 0);
        for (int i = 1; i < n; ++i) keep[size_t(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= int(kEraseSmallerThan) ? 255 : 0;
        const int* label = labels.ptr<int>();
        BYTE* o = out.ptr<BYTE>();
        for (size_t i = 0, count = src.total(); i < count; ++i) o[i] = keep[size_t(label[i])];
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(OpenCV_ConnectedComponentsMask)->Unit(benchmark::kMillisecond);

void OpenCV_FloodFill(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat input = MatOf(TheInputs().erased);
    cv::Mat image;
    for (auto _ : state) {
        // As in InPlace, the copy is untimed because the fill changes the image.
        state.PauseTiming();
        input.copyTo(image);
        state.ResumeTiming();
        // Fills from the top-left pixel with 128, 4-connected and with zero tolerance, so only
        // pixels joined to (0, 0) with exactly its value change.
        cv::floodFill(image, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(), cv::Scalar(), 4);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(OpenCV_FloodFill)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
