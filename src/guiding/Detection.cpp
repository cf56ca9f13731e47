// The detection pipeline of CGuiding: the eight steps that turn a cell picture into the black and
// white detection picture (edge filter, box-mean threshold, crop borders, fill gaps, erase small
// specks, fill gaps, erase small specks, flood fill outside), over the whole picture, squares around
// the laser foci, or a rectangle.

#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "datapoint/DataPointDoc.h"
#include "guiding/Guiding.h"
#include "imaging/Filters.h"
#include "imaging/Image.h"
#include "imaging/Numerics.h"

#include <algorithm>

namespace {

WORD ClampToWord(int64_t v)
{
    return static_cast<WORD>(std::clamp<int64_t>(v, 0, 65535));
}

}  // namespace

std::unique_ptr<CImage> CGuiding::EdgeImage(const CImage& source)
{
    if (m_EdgeFilterStart > m_EdgeFilterStop) std::swap(m_EdgeFilterStart, m_EdgeFilterStop);
    const int64_t n = int64_t{m_EdgeFilterStop} - m_EdgeFilterStart + 1;
    // Divisors beyond 16 bits come only from a damaged parameter file: the largest one is taken.
    const WORD divisor = ClampToWord(n), divisor5 = ClampToWord(2 * n);

    auto edges = std::make_unique<CImage>(source.Width(), source.Height(), true, 16);
    // One output picture for all kernels: where a kernel does not reach, the previous kernel's
    // value stays and is added again.
    CImage kernelOut(source.Width(), source.Height(), true, 16);
    for (int size = kSmallestEdgeKernel; size <= kLargestEdgeKernel; ++size) {
        if (size < m_EdgeFilterStart || size > m_EdgeFilterStop) continue;
        for (EdgeDirection direction : {kEdgeA, kEdgeB, kEdgeC, kEdgeD}) {
            source.Convolve(static_cast<WORD>(size), EdgeKernel(size, direction), size == 5 ? divisor5 : divisor,
                            kernelOut);
            edges->AddSaturating(kernelOut);
        }
    }
    return edges;
}

void CGuiding::FillGapsFromTo(CImage& image, LONG& from, LONG& to)
{
    if (from == 0 && to == 0) return;
    if (from < to) std::swap(from, to);
    // Distances of 0, or of half the shorter side and more, change nothing: they are not run
    // (a damaged parameter file could otherwise ask for billions of passes).
    const int64_t largestUseful = (int64_t{std::min(image.Width(), image.Height())} - 1) / 2;
    for (int64_t d = std::min<int64_t>(from, largestUseful); d >= std::max<int64_t>(to, 1); --d)
        image.FillGaps(static_cast<WORD>(d));
}

std::unique_ptr<CImage> CGuiding::DetectInPicture(const CImage& source)
{
    std::unique_ptr<CImage> edges = EdgeImage(source);
    if (m_StopAfterStep < 2) return edges;

    const double threshold = edges->Mean() * m_MedianLevel / 100;
    auto result = std::make_unique<CImage>(source.Width(), source.Height(), true, 8);
    result->BoxThreshold(static_cast<WORD>(m_MedianSize),
                         TruncateToLong(threshold), *edges);
    edges.reset();

    if (m_StopAfterStep >= 3) result->CropBorders(static_cast<WORD>(m_CropBordersSize), 0);
    if (m_StopAfterStep >= 4) FillGapsFromTo(*result, m_FillGapsFrom4, m_FillGapsTo4);
    if (m_StopAfterStep >= 5) result->EraseSmallerThan(static_cast<DWORD>(m_EraseSmallerThan5));
    if (m_StopAfterStep >= 6) FillGapsFromTo(*result, m_FillGapsFrom6, m_FillGapsTo6);
    if (m_StopAfterStep >= 7) result->EraseSmallerThan(static_cast<DWORD>(m_EraseSmallerThan7));
    if (m_StopAfterStep >= 8) result->FloodFillOutside(static_cast<DWORD>(m_FloodFillOutsideSize));
    return result;
}

std::unique_ptr<CImage> CGuiding::NewDetectionImage(const CImage& cell) const
{
    return std::make_unique<CImage>(cell.Width(), cell.Height(), true, m_StopAfterStep >= 2 ? 8 : 16);
}

void CGuiding::FinishDetectionImage(CImage& detection) const
{
    if (m_StopAfterStep >= 2) detection.SetStorageDepth(1);
    if (m_StopAfterStep >= 8) detection.ExtendBorders(static_cast<WORD>(m_CropBordersSize));
}

std::unique_ptr<CImage> CGuiding::DetectionImage(const CImage& cell, const std::vector<CPoint>* centres)
{
    if (m_StopAfterStep <= 0) return nullptr;
    std::unique_ptr<CImage> detection;
    if (m_ExaminedSurrounding > 0 && centres) {
        detection = NewDetectionImage(cell);
        const int64_t s = m_ExaminedSurrounding;
        const int64_t width = detection->Width(), height = detection->Height();
        for (const CPoint& centre : *centres) {
            const int64_t x1 = std::clamp<int64_t>(centre.x - s, 0, width), x2 = std::clamp<int64_t>(centre.x + s, 0, width);
            const int64_t y1 = std::clamp<int64_t>(centre.y - s, 0, height), y2 = std::clamp<int64_t>(centre.y + s, 0, height);
            if (x1 >= x2 || y1 >= y2) continue;  // a focus off the picture: nothing to detect
            CImage region(static_cast<UINT>(x2 - x1), static_cast<UINT>(y2 - y1), true, 16);
            region.CopyRegion(static_cast<LONG>(x1), static_cast<LONG>(y1), static_cast<LONG>(x2), static_cast<LONG>(y2), cell);
            detection->PasteOr(static_cast<LONG>(x1), static_cast<LONG>(y1), *DetectInPicture(region));
        }
    } else {
        detection = DetectInPicture(cell);
    }
    FinishDetectionImage(*detection);
    return detection;
}

std::unique_ptr<CImage> CGuiding::DetectionImageInRect(const CImage& cell, const CRect& rect)
{
    if (m_StopAfterStep <= 0) return nullptr;
    std::unique_ptr<CImage> detection = NewDetectionImage(cell);
    detection->FillWhite();
    // A region drawn on a picture of another size may reach beyond this one: only its part inside counts.
    const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(rect.right, cell.Width()), bottom = std::min<int64_t>(rect.bottom, cell.Height());
    if (left < right && top < bottom) {
        CImage region(static_cast<UINT>(right - left), static_cast<UINT>(bottom - top), true, 16);
        region.CopyRegion(static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom), cell);
        detection->Paste(static_cast<LONG>(left), static_cast<LONG>(top), *DetectInPicture(region));
    }
    FinishDetectionImage(*detection);
    return detection;
}

const CImage* CGuiding::SixteenBitCell(CDataPointDoc& dataPoint)
{
    const CImage* cell = dataPoint.GetCellImage();
    return cell && cell->Depth() == 16 ? cell : nullptr;
}

void CGuiding::CalcDetectionImage(CDataPointDoc& dataPoint, const CBeamGuiding* beamGuiding)
{
    const CImage* cell = SixteenBitCell(dataPoint);
    if (!cell) return;
    std::vector<CPoint> centres;
    const CBeamPath* path = beamGuiding ? beamGuiding->GetBeamPath() : nullptr;
    if (path)
        for (const CBeamStop* focus : path->Stops()) centres.push_back(dataPoint.NmToPixel(focus->m_Position));
    if (std::unique_ptr<CImage> detection = DetectionImage(*cell, beamGuiding ? &centres : nullptr))
        dataPoint.m_pCone = std::move(detection);
}

void CGuiding::CalcDetectionImageInRect(CDataPointDoc& dataPoint, LONG left, LONG top, LONG right, LONG bottom)
{
    const CImage* cell = SixteenBitCell(dataPoint);
    if (!cell) return;
    if (std::unique_ptr<CImage> detection = DetectionImageInRect(*cell, CRect(left, top, right, bottom)))
        dataPoint.m_pCone = std::move(detection);
}

bool CGuiding::DetectDataPoint(CDataPointDoc& dataPoint)
{
    // A cell picture reduced to 8 bits for display is read again from its file.
    const CImage* cell = dataPoint.GetCellImage();
    if (cell && cell->Depth() != 16 && dataPoint.m_CellStored) {
        dataPoint.m_pCell.reset();
        cell = dataPoint.GetCellImage();
    }
    if (!cell || cell->Depth() != 16) return false;

    const CRect& region = dataPoint.m_DetectionRegion;
    if (region.IsRectEmpty()) CalcDetectionImage(dataPoint, nullptr);
    else CalcDetectionImageInRect(dataPoint, region.left, region.top, region.right, region.bottom);
    if (dataPoint.m_pCone) dataPoint.SaveConeImage(dataPoint.GetDirectory());
    return true;
}
