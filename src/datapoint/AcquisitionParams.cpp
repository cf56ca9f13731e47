/*
 * Stores and loads the acquisition settings as one fixed-order record, derives picture sizes from
 * the camera window and binnings, and checks and fits that window. CellImageSize and
 * LaserImageSize feed PictureSizeProblem, which rejects pictures larger than
 * CImage::kLargestPictureBytes. FitWindowToSensor first clamps the window to the sensor, then
 * rounds origin and size to multiples of both binnings, and restores the window when no compatible
 * one comes out.
 */
#include "datapoint/AcquisitionParams.h"

#include "framework/Archive.h"
#include "imaging/Image.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CAcquisitionParams, CObject)

void CAcquisitionParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing and loading must keep the same field order, because the archive holds bare
        // values; changing one list alone would misread every later field.
        ar << m_Laser8Bit << m_Cell8Bit << m_NmPerPixel << m_CellExposure << m_LaserOff << m_CellBinning
           << m_CycleTime << m_Height << m_LaserBinning << m_LaserExposure << m_SeparateLaserImage << m_Width
           << m_XOrigin << m_YOrigin << m_StoreCycle << m_CellPixelShift << m_LaserPixelShift
           << m_CellOptimizeContrast << m_LaserOptimizeContrast << m_CellContrast << m_LaserContrast
           << m_ShutterDelay;
    } else {
        ar >> m_Laser8Bit >> m_Cell8Bit >> m_NmPerPixel >> m_CellExposure >> m_LaserOff >> m_CellBinning
           >> m_CycleTime >> m_Height >> m_LaserBinning >> m_LaserExposure >> m_SeparateLaserImage >> m_Width
           >> m_XOrigin >> m_YOrigin >> m_StoreCycle >> m_CellPixelShift >> m_LaserPixelShift
           >> m_CellOptimizeContrast >> m_LaserOptimizeContrast >> m_CellContrast >> m_LaserContrast
           >> m_ShutterDelay;
        // The record carries no light field, so every load leaves the light off.
        m_LightOnByDefault = 0;
    }
}

CSize CAcquisitionParams::CellImageSize() const
{
    const LONG b = UsableCellBinning();
    // Integer division drops remainders: a 1590x1060 window gives 795x530 at binning 2 and 397x265
    // at binning 4.
    return {m_Width / b, m_Height / b};
}

CSize CAcquisitionParams::LaserImageSize() const
{
    const LONG b = UsableLaserBinning();
    return {m_Width / b, m_Height / b};
}

CString CAcquisitionParams::PictureSizeProblem() const
{
    auto problem = [](const char* picture, CSize size) {
        // Camera pictures hold 16 bits per pixel.
        const uint64_t bytes = 2 * uint64_t(std::max<LONG>(size.cx, 0)) * uint64_t(std::max<LONG>(size.cy, 0));
        if (bytes <= CImage::kLargestPictureBytes) return CString();
        return Format("a %ldx%ld %s picture takes %llu MB, more than any camera delivers (%llu MB)", long(size.cx),
                      long(size.cy), picture, static_cast<unsigned long long>(bytes >> 20),
                      static_cast<unsigned long long>(CImage::kLargestPictureBytes >> 20));
    };
    CString why = problem("cell", CellImageSize());
    // The laser picture is checked only when it is taken separately and only if the cell picture
    // passed, so the first problem found is the one reported.
    if (why.empty() && m_SeparateLaserImage) why = problem("laser", LaserImageSize());
    return why;
}

bool CAcquisitionParams::FitWindowToSensor(LONG columns, LONG rows)
{
    // Any overhang resets the window to the whole sensor: a 4000x3000 window on a 2048x2048 sensor
    // becomes 2048x2048 at 0,0.
    if (m_XOrigin + m_Width > columns || m_YOrigin + m_Height > rows) {
        m_Width = columns;
        m_Height = rows;
        m_XOrigin = 0;
        m_YOrigin = 0;
    }
    const LONG laser = UsableBinning(m_LaserBinning), cell = UsableBinning(m_CellBinning);
    auto raise = [](LONG& v, LONG b) {
        if (v % b) v = (v / b + 1) * b;
    };
    // One multiple below the largest multiple not above v.
    auto lower = [](LONG& v, LONG b) {
        if (v % b) v = (v / b - 1) * b;
    };
    auto compatible = [&] {
        for (LONG v : {m_XOrigin, m_YOrigin, m_Width, m_Height})
            if (v % laser || v % cell) return false;
        return true;
    };
    // A window whose rounds lead nowhere is kept as it came: lowered again in every cycle it would
    // shrink to nothing, and no picture could be read any more.
    const LONG x = m_XOrigin, y = m_YOrigin, width = m_Width, height = m_Height;
    // With laser binning 2, cell binning 3, origin 1000,300 and size 1590x1060, one round raises x
    // to 1002 and lowers the height from 1060 to (353-1)*3 = 1056, which is then compatible.
    for (int round = 0; round < 10 && !compatible(); ++round) {
        for (LONG b : {laser, cell}) {
            raise(m_XOrigin, b);
            raise(m_YOrigin, b);
        }
        for (LONG b : {laser, cell}) {
            lower(m_Width, b);
            lower(m_Height, b);
        }
        // Lowering has emptied the window, so the loop stops; the check below then fails and the
        // window is restored.
        if (m_Width <= 0 || m_Height <= 0) break;
    }
    if (m_Width > 0 && m_Height > 0 && compatible()) return true;
    // Puts back the window as the sensor fit left it, so a failed rounding changes nothing beyond
    // that fit.
    m_XOrigin = x;
    m_YOrigin = y;
    m_Width = width;
    m_Height = height;
    return false;
}
