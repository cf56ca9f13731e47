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
constexpr uint32_t kConeThreshold = 0x8000;
// The value of a one-bit cone pixel in the detection layer: the full colour.
constexpr int kFullValue = 256;

// Component × value / 256 for every value 0..256, per channel, of one layer's colour.
struct ColorTerms {
    explicit ColorTerms(COLORREF color)
    {
        for (int v = 0; v <= kFullValue; ++v) {
            red[v] = static_cast<uint16_t>(GetRValue(color) * v / 256);
            green[v] = static_cast<uint16_t>(GetGValue(color) * v / 256);
            blue[v] = static_cast<uint16_t>(GetBValue(color) * v / 256);
        }
    }
    std::array<uint16_t, kFullValue + 1> red, green, blue;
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
inline int ShiftedByte(uint16_t value, int shift)
{
    return static_cast<int>(((static_cast<uint32_t>(value) << shift) >> 8) & 0xFF);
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
    const ColorTerms cellTerms(layers.cellColor), laserTerms(layers.laserColor), compareTerms(layers.compareColor),
        detectionTerms(layers.detectionColor);
    const int shift = layers.brightShift;
    const bool invert = layers.invert;
    const bool coneOnly = cone.Exists() && !cell.Exists();
    const bool oneBitCone = cone.IsOneBit();

    for (UINT y = 0; y < height; ++y) {
        const uint16_t* cellRow = cell.Row(y);
        const uint16_t* laserRow = laser.Row(y);
        const uint16_t* coneRow = cone.Row(y);
        const uint16_t* compareRow = compare.Row(y);
        const uint16_t* compareConeRow = compareCone.Row(y);
        uint32_t* out = target.GetBits() + static_cast<size_t>(y) * width;
        for (UINT x = 0; x < width; ++x) {
            int red = 0, green = 0, blue = 0;
            auto add = [&](const ColorTerms& terms, int value) {
                red += terms.red[value];
                green += terms.green[value];
                blue += terms.blue[value];
            };
            if (cell.Exists()) {
                // Inside the detected cone the cell is drawn in the detection colour.
                const bool inside =
                    cone.Exists() && (invert ? coneRow[x] < kConeThreshold : coneRow[x] > kConeThreshold);
                add(inside ? detectionTerms : cellTerms, ShiftedByte(cellRow[x], shift));
            }
            if (laser.Exists()) add(laserTerms, laserRow[x] >> 8);
            if (compare.Exists()) {
                const bool outside = compareCone.Exists() && (invert ? compareConeRow[x] > kConeThreshold
                                                                     : compareConeRow[x] < kConeThreshold);
                add(compareTerms, outside ? 0 : ShiftedByte(compareRow[x], shift));
            }
            if (coneOnly) {
                if (oneBitCone) add(detectionTerms, (coneRow[x] != 0) != invert ? kFullValue : 0);
                else add(detectionTerms, invert ? 255 - (coneRow[x] >> 8) : coneRow[x] >> 8);
            }
            out[x] = static_cast<uint32_t>(std::min(red, 255) << 16 | std::min(green, 255) << 8 | std::min(blue, 255));
        }
    }
}

bool CUnifiedBitmap::NeedsRebuild(const DisplayLayers& layers) const
{
    return !m_pBitmap || m_Cell != layers.cell || m_Laser != layers.laser || m_Compare != layers.compare ||
           m_Detection != layers.detection || m_BrightShift != layers.brightShift;
}

void CUnifiedBitmap::Remember(const DisplayLayers& layers)
{
    m_Cell = layers.cell;
    m_Laser = layers.laser;
    m_Compare = layers.compare;
    m_Detection = layers.detection;
    m_BrightShift = layers.brightShift;
}
