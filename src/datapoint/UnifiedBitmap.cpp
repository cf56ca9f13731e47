#include "datapoint/UnifiedBitmap.h"

#include "imaging/Image.h"

#include <algorithm>
#include <array>
#include <vector>

IMPLEMENT_DYNAMIC(CUnifiedBitmap, CObject)

namespace {

// The colour rows: one layer alone, several layers, the compare layer among them.
constexpr COLORREF kSingleLayerColor = 0xFFFFFF;
constexpr COLORREF kCellColor = 0xC0C0C0, kLaserColor = 0x000080, kCompareColor = 0x008000, kDetectionColor = 0xFFA0A0;
constexpr COLORREF kCompareRowCell = 0xA0A0A0, kCompareRowLaser = 0x000000, kCompareRowCompare = 0x005F00,
                   kCompareRowDetection = 0xA0FFA0;

// The middle of the 16-bit range: cone values above it mark the inside.
constexpr uint16_t kConeThreshold = 0x8000;
// The value of a one-bit cone pixel in the detection layer: the full colour.
constexpr int kFullValue = 256;

// A layer's colour terms, component × value / 256 for every value 0..256, each term packed as a
// pixel when the layer is shown alone, else into 10-bit lanes (red, green, blue) so that the terms
// of up to four layers (each at most 255) add up without carrying into each other.
using ColorTerms = std::array<uint32_t, kFullValue + 1>;

// Bits 8 and 9 of each lane (the lane passed 255), bits 0..7 of each lane, and bit 0 of each lane.
constexpr uint32_t kLaneHighBits = 0x300C0300, kLaneLowBytes = 0x0FF3FCFF, kLaneOnes = 0x00100401;

ColorTerms TermsOf(COLORREF color, bool alone)
{
    const int laneBits = alone ? 8 : 10;
    ColorTerms terms;
    for (int v = 0; v <= kFullValue; ++v) {
        const uint32_t red = GetRValue(color) * v / 256, green = GetGValue(color) * v / 256,
                       blue = GetBValue(color) * v / 256;
        terms[v] = red << 2 * laneBits | green << laneBits | blue;
    }
    return terms;
}

// The pixel of a sum of lane-packed terms, each channel limited to 255: a lane that passed 255 is
// filled with ones, then the low bytes of the lanes are packed. Plain bit operations, so the
// compiler runs it on several pixels at once.
inline uint32_t PixelOfSum(uint32_t sum)
{
    const uint32_t high = (sum & kLaneHighBits) >> 8;
    const uint32_t passed = (high | high >> 1) & kLaneOnes;
    const uint32_t limited = (sum | passed * 0xFF) & kLaneLowBytes;
    return (limited >> 4 & 0xFF0000) | (limited >> 2 & 0xFF00) | (limited & 0xFF);
}

// The row's lane-packed sums as pixels.
void LimitSums(uint32_t* row, UINT width)
{
    for (UINT x = 0; x < width; ++x) row[x] = PixelOfSum(row[x]);
}

// One side of a cone picture's threshold: above 0x8000, or below it, tested without a branch as
// (value ^ flip) > limit (below 0x8000 is 0xFFFF - value above 0x7FFF).
struct ConeSide {
    static ConeSide Above() { return {0, kConeThreshold}; }
    static ConeSide Below() { return {0xFFFF, kConeThreshold - 1}; }
    bool Holds(uint16_t value) const { return (value ^ flip) > limit; }
    uint16_t flip, limit;
};

// A picture read row by row at the size of the cell picture: every pixel as a 16-bit value (8-bit
// values in the high byte, set bits as 0xFFFF), enlarged by pixel repetition.
class ScaledRows {
public:
    ScaledRows(const CImage* image, UINT width, UINT height)
        : m_pImage(image && image->Width() > 0 && image->Height() > 0 ? image : nullptr), m_Row(width)
    {
        if (!m_pImage) return;
        // Factor cell height / picture height (at least 1: a larger picture is read 1:1).
        m_Factor = std::max<UINT>(height / m_pImage->Height(), 1);
        m_Columns.resize(width);
        for (UINT x = 0; x < width; ++x) m_Columns[x] = std::min(x / m_Factor, m_pImage->Width() - 1);
    }

    bool Exists() const { return m_pImage != nullptr; }
    bool IsOneBit() const { return m_pImage && m_pImage->Depth() == 1; }

    const uint16_t* Row(UINT y)
    {
        if (!m_pImage) return m_Row.data();
        const UINT sy = std::min(y / m_Factor, m_pImage->Height() - 1);
        const size_t width = m_Row.size();
        switch (m_pImage->Depth()) {
        case 16: {
            const WORD* in = m_pImage->Buffer16() + static_cast<size_t>(sy) * m_pImage->Width();
            if (m_Factor == 1 && m_pImage->Width() >= width) return in;
            for (size_t x = 0; x < width; ++x) m_Row[x] = in[m_Columns[x]];
            break;
        }
        case 8: {
            const BYTE* in = m_pImage->Buffer8() + static_cast<size_t>(sy) * m_pImage->Width();
            for (size_t x = 0; x < width; ++x) m_Row[x] = static_cast<uint16_t>(in[m_Columns[x]] << 8);
            break;
        }
        default: {
            const DWORD* in = m_pImage->BitBuffer() + static_cast<size_t>(sy) * m_pImage->WordsPerRow();
            for (size_t x = 0; x < width; ++x) {
                const UINT c = m_Columns[x];
                m_Row[x] = (in[c >> 5] >> (c & 31)) & 1u ? 0xFFFF : 0;
            }
            break;
        }
        }
        return m_Row.data();
    }

private:
    const CImage* m_pImage;
    UINT m_Factor = 1;
    std::vector<UINT> m_Columns;
    std::vector<uint16_t> m_Row;
};

// A cell or compare value for display: shifted left by the bright shift, bits 8..15 of the result.
inline uint32_t ShiftedByte(uint16_t value, int shift)
{
    return ((static_cast<uint32_t>(value) << shift) >> 8) & 0xFF;
}

}  // namespace

DisplayLayers ChooseDisplayLayers(bool cell, bool laser, bool compare, bool detection, BYTE brightShift)
{
    DisplayLayers layers;
    layers.cell = cell;
    layers.laser = laser && !compare;
    layers.compare = compare;
    layers.detection = detection;
    layers.invert = compare;
    layers.brightShift = static_cast<BYTE>(std::min<int>(brightShift, 15));
    const int active = int(cell) + int(laser) + int(compare) + int(detection);
    if (active == 1) {
        layers.cellColor = layers.laserColor = layers.compareColor = layers.detectionColor = kSingleLayerColor;
    } else if (compare) {
        layers.cellColor = kCompareRowCell;
        layers.laserColor = kCompareRowLaser;
        layers.compareColor = kCompareRowCompare;
        layers.detectionColor = kCompareRowDetection;
    } else {
        layers.cellColor = kCellColor;
        layers.laserColor = kLaserColor;
        layers.compareColor = kCompareColor;
        layers.detectionColor = kDetectionColor;
    }
    return layers;
}

void ComposePicture(const DisplayLayers& layers, const DisplayPictures& pictures, CBitmap& target)
{
    if (!pictures.cell) return;
    const UINT width = pictures.cell->Width(), height = pictures.cell->Height();
    if (target.GetWidth() != static_cast<int>(width) || target.GetHeight() != static_cast<int>(height))
        target.CreateBitmap(static_cast<int>(width), static_cast<int>(height));
    if (target.IsEmpty()) return;

    ScaledRows cell(layers.cell ? pictures.cell : nullptr, width, height);
    ScaledRows laser(layers.laser ? pictures.laser : nullptr, width, height);
    ScaledRows cone(layers.detection ? pictures.cone : nullptr, width, height);
    ScaledRows compare(layers.compare ? pictures.compareCell : nullptr, width, height);
    ScaledRows compareCone(layers.compare && pictures.compareCell ? pictures.compareCone : nullptr, width, height);

    // Everything that is the same for every pixel is decided here; the rows below run one tight
    // loop per layer. A layer shown alone writes finished pixels, several layers add up their
    // lane-packed terms and the sums are limited at the end of each row.
    const bool coneOnly = cone.Exists() && !cell.Exists();
    const bool alone = int(cell.Exists()) + int(laser.Exists()) + int(compare.Exists()) + int(coneOnly) == 1;
    const ColorTerms laserTerms = TermsOf(layers.laserColor, alone), compareTerms = TermsOf(layers.compareColor, alone),
                     detectionTerms = TermsOf(layers.detectionColor, alone);
    // The cell's terms for values 0..255, then those of the detection colour, which the cell takes
    // inside the detected cone.
    std::array<uint32_t, 512> cellTerms;
    const ColorTerms outsideTerms = TermsOf(layers.cellColor, alone);
    std::copy_n(outsideTerms.begin(), 256, cellTerms.begin());
    std::copy_n(detectionTerms.begin(), 256, cellTerms.begin() + 256);
    // The compare layer inverts the cone pictures: they then mark the outside.
    const ConeSide inside = layers.invert ? ConeSide::Below() : ConeSide::Above();
    const ConeSide referenceOutside = layers.invert ? ConeSide::Above() : ConeSide::Below();
    const bool invert = layers.invert;
    const uint16_t invertByte = invert ? 0xFF : 0;  // v ^ 0xFF is 255 - v
    const int shift = layers.brightShift;

    for (UINT y = 0; y < height; ++y) {
        uint32_t* out = target.GetBits() + static_cast<size_t>(y) * width;
        if (cell.Exists()) {
            const uint16_t* cellRow = cell.Row(y);
            if (cone.Exists()) {
                const uint16_t* coneRow = cone.Row(y);
                for (UINT x = 0; x < width; ++x)
                    out[x] = cellTerms[uint32_t{inside.Holds(coneRow[x])} << 8 | ShiftedByte(cellRow[x], shift)];
            } else {
                for (UINT x = 0; x < width; ++x) out[x] = cellTerms[ShiftedByte(cellRow[x], shift)];
            }
        } else {
            std::fill_n(out, width, 0u);
        }
        if (laser.Exists()) {
            const uint16_t* laserRow = laser.Row(y);
            for (UINT x = 0; x < width; ++x) out[x] += laserTerms[laserRow[x] >> 8];
        }
        if (compare.Exists()) {
            const uint16_t* compareRow = compare.Row(y);
            if (compareCone.Exists()) {
                const uint16_t* compareConeRow = compareCone.Row(y);
                for (UINT x = 0; x < width; ++x)
                    out[x] += compareTerms[referenceOutside.Holds(compareConeRow[x]) ? 0 : ShiftedByte(compareRow[x], shift)];
            } else {
                for (UINT x = 0; x < width; ++x) out[x] += compareTerms[ShiftedByte(compareRow[x], shift)];
            }
        }
        if (coneOnly) {
            const uint16_t* coneRow = cone.Row(y);
            if (cone.IsOneBit()) {
                for (UINT x = 0; x < width; ++x) out[x] += detectionTerms[(coneRow[x] != 0) != invert ? kFullValue : 0];
            } else {
                for (UINT x = 0; x < width; ++x) out[x] += detectionTerms[(coneRow[x] >> 8) ^ invertByte];
            }
        }
        if (!alone) LimitSums(out, width);
    }
}

bool CUnifiedBitmap::NeedsRebuild(const DisplayLayers& layers) const
{
    return !m_pBitmap || m_Discarded || m_Cell != layers.cell || m_Laser != layers.laser || m_Compare != layers.compare ||
           m_Detection != layers.detection || m_BrightShift != layers.brightShift;
}

void CUnifiedBitmap::Remember(const DisplayLayers& layers)
{
    m_Cell = layers.cell;
    m_Laser = layers.laser;
    m_Compare = layers.compare;
    m_Detection = layers.detection;
    m_BrightShift = layers.brightShift;
    m_Discarded = false;
}
