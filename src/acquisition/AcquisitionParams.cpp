/*
 * Stores and loads the acquisition parameters in one fixed field order, and derives picture sizes
 * from the window and binning.
 */
#include "acquisition/AcquisitionParams.h"

#include "framework/Archive.h"

IMPLEMENT_DYNAMIC(CAcquisitionParams, CObject)

void CAcquisitionParams::Serialize(CArchive& ar)
{
    // Both directions list the same fields in the same order; m_LightOnByDefault is not part of
    // the record.
    if (ar.IsStoring()) {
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
        // Every load turns light on by default off.
        m_LightOnByDefault = 0;
    }
}

CSize CAcquisitionParams::CellImageSize() const
{
    // The size is the window divided by the binning, truncated. For example, 1000x700 at binning 3
    // gives 333x233.
    const LONG b = UsableCellBinning();
    return {m_Width / b, m_Height / b};
}

CSize CAcquisitionParams::LaserImageSize() const
{
    const LONG b = UsableLaserBinning();
    return {m_Width / b, m_Height / b};
}
