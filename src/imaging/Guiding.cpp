/*
 * Implements the guiding object's parameter record and its active switch. Serialize writes and
 * reads the record in one fixed order, and SetActive keeps the last step time.
 */
#include "imaging/Guiding.h"

#include "framework/Archive.h"

IMPLEMENT_DYNAMIC(CGuiding, CObject)

CGuiding::CGuiding() : m_LastStepTime(CTime::GetCurrentTime())
{
}

// The two switches come first and the 17 numbers follow them, in the same order for storing and
// loading. Changing one list without the other shifts every later value in the file.
void CGuiding::Serialize(CArchive& ar)
{
    ar.SerializeYesNo(m_AxonArea);
    ar.SerializeYesNo(m_CellArea);
    if (ar.IsStoring()) {
        ar << m_Method << m_FloodFillOutsideSize << m_MedianSize << m_BeamAdvance << m_MaxStepSize
           << m_CropBordersSize << m_EdgeFilterStop << m_EdgeFilterStart << m_EraseSmallerThan5
           << m_EraseSmallerThan7 << m_FillGapsFrom4 << m_FillGapsFrom6 << m_FillGapsTo4 << m_FillGapsTo6
           << m_MedianLevel << m_StopAfterStep << m_ExaminedSurrounding;
    } else {
        ar >> m_Method >> m_FloodFillOutsideSize >> m_MedianSize >> m_BeamAdvance >> m_MaxStepSize
           >> m_CropBordersSize >> m_EdgeFilterStop >> m_EdgeFilterStart >> m_EraseSmallerThan5
           >> m_EraseSmallerThan7 >> m_FillGapsFrom4 >> m_FillGapsFrom6 >> m_FillGapsTo4 >> m_FillGapsTo6
           >> m_MedianLevel >> m_StopAfterStep >> m_ExaminedSurrounding;
    }
}

void CGuiding::SetActive(bool active)
{
    // Only a change from inactive to active resets the time. Calling this again while already
    // active keeps the earlier time.
    if (active && !m_Active) m_LastStepTime = CTime::GetCurrentTime();
    m_Active = active;
}
