// Composition of the data point view's picture from a camera-sized cell picture (1590 × 1060,
// binning 1) with a laser picture at binning 2, a detection picture and a compare reference, beside
// the same blend written with OpenCV calls (colour tables, masks, saturating sums) on one thread.
// The OpenCV result is checked against ours once, pixel for pixel.

#include "CellPicture.h"

#include "datapoint/UnifiedBitmap.h"
#include "imaging/Image.h"

#include <benchmark/benchmark.h>

#ifdef MORVAX_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A detection-like picture: the cell's brighter half inside (0xFFFF), the rest outside.
CImage ConeOf(const CImage& cell)
{
    CImage cone(cell.Width(), cell.Height(), true, 16);
    const double mean = cell.Mean();
    for (size_t i = 0; i < cell.PixelCount(); ++i) cone.Buffer16()[i] = cell.Buffer16()[i] > mean ? 0xFFFF : 0;
    return cone;
}

struct Inputs {
    Inputs()
        : cell(CellPicture()), laser(CellPicture(795, 530, 3)), cone(ConeOf(cell)),
          reference(CellPicture(1590, 1060, 7)), referenceCone(ConeOf(reference))
    {
        laser.ConvertTo8();
    }
    CImage cell, laser, cone, reference, referenceCone;

    DisplayPictures Pictures() const
    {
        DisplayPictures p;
        p.cell = &cell;
        p.laser = &laser;
        p.cone = &cone;
        p.compareCell = &reference;
        p.compareCone = &referenceCone;
        return p;
    }
};

const Inputs& TheInputs()
{
    static const Inputs inputs;
    return inputs;
}

// Cell, laser and detection (the colour row of several layers), or all four (the compare row).
DisplayLayers LayersOf(bool compare)
{
    return ChooseDisplayLayers(true, true, compare, true, 0);
}

void ComposeDisplay(benchmark::State& state)
{
    const DisplayLayers layers = LayersOf(state.range(0) != 0);
    CBitmap bitmap;
    for (auto _ : state) {
        ComposePicture(layers, TheInputs().Pictures(), bitmap);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(bitmap.GetWidth()) * bitmap.GetHeight());
}
BENCHMARK(ComposeDisplay)->Arg(0)->Arg(1)->ArgName("compare")->Unit(benchmark::kMillisecond);

#ifdef MORVAX_WITH_OPENCV

cv::Mat MatOf(const CImage& image)
{
    if (image.Depth() == 16)
        return cv::Mat(int(image.Height()), int(image.Width()), CV_16U, const_cast<WORD*>(image.Buffer16()));
    return cv::Mat(int(image.Height()), int(image.Width()), CV_8U, const_cast<BYTE*>(image.Buffer8()));
}

// The colour table of a layer: component × value / 256 in blue, green, red order.
cv::Mat TableOf(COLORREF color)
{
    cv::Mat table(1, 256, CV_8UC3);
    for (int v = 0; v < 256; ++v)
        table.at<cv::Vec3b>(0, v) = cv::Vec3b(uchar(GetBValue(color) * v / 256), uchar(GetGValue(color) * v / 256),
                                              uchar(GetRValue(color) * v / 256));
    return table;
}

// The high bytes of a 16-bit picture (bright shift 0).
cv::Mat HighBytes(const cv::Mat& picture16)
{
    cv::Mat high;
    cv::extractChannel(cv::Mat(picture16.rows, picture16.cols, CV_8UC2, picture16.data), high, 1);
    return high;
}

cv::Mat Coloured(const cv::Mat& grey, const cv::Mat& table)
{
    cv::Mat bgr, coloured;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    cv::LUT(bgr, table, coloured);
    return coloured;
}

// The same blend with OpenCV calls, into a 32-bit picture (alpha 0 as ours).
void BlendWithOpenCV(const Inputs& in, const DisplayLayers& layers, cv::Mat& out)
{
    const cv::Mat cell = HighBytes(MatOf(in.cell));
    cv::Mat inside;
    cv::compare(MatOf(in.cone), 0x8000, inside, layers.invert ? cv::CMP_LT : cv::CMP_GT);
    cv::Mat sum = Coloured(cell, TableOf(layers.cellColor));
    Coloured(cell, TableOf(layers.detectionColor)).copyTo(sum, inside);
    if (layers.laser) {
        cv::Mat laser;
        cv::resize(MatOf(in.laser), laser, cell.size(), 0, 0, cv::INTER_NEAREST);
        cv::add(sum, Coloured(laser, TableOf(layers.laserColor)), sum);
    }
    if (layers.compare) {
        cv::Mat reference = HighBytes(MatOf(in.reference)), outside;
        cv::compare(MatOf(in.referenceCone), 0x8000, outside, layers.invert ? cv::CMP_GT : cv::CMP_LT);
        reference.setTo(0, outside);
        cv::add(sum, Coloured(reference, TableOf(layers.compareColor)), sum);
    }
    const cv::Mat zero = cv::Mat::zeros(sum.size(), CV_8U);
    out.create(sum.size(), CV_8UC4);
    const cv::Mat sources[] = {sum, zero};
    const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
    cv::mixChannels(sources, 2, &out, 1, fromTo, 4);
}

void OpenCV_ComposeDisplay(benchmark::State& state)
{
    cv::setNumThreads(1);
    const DisplayLayers layers = LayersOf(state.range(0) != 0);
    cv::Mat out;
    for (auto _ : state) {
        BlendWithOpenCV(TheInputs(), layers, out);
        benchmark::DoNotOptimize(out.data);
    }
    // The two blends agree to the bit.
    CBitmap ours;
    ComposePicture(layers, TheInputs().Pictures(), ours);
    if (std::memcmp(ours.GetBits(), out.data, out.total() * 4) != 0) {
        std::fprintf(stderr, "OpenCV blend differs from ComposePicture\n");
        std::abort();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(out.total()));
}
BENCHMARK(OpenCV_ComposeDisplay)->Arg(0)->Arg(1)->ArgName("compare")->Unit(benchmark::kMillisecond);

#endif

}  // namespace
