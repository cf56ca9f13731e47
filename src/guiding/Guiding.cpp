/*
 * Handles the guiding object's parameters: reading and writing its record in the parameter file,
 * two modal dialogs, and the switch that makes guiding active. Each dialog gets a copy of the
 * current values and hands them back only after OK, so Cancel changes nothing. Serialize reads and
 * writes the two area switches first, then the numbers in one fixed order. Turning guiding on also
 * restarts its step clock.
 */
#include "guiding/Guiding.h"

#include "datapoint/ExtractDataDlg.h"
#include "framework/Archive.h"
#include "framework/WinApp.h"
#include "guiding/GuidingDlg.h"

IMPLEMENT_DYNAMIC(CGuiding, CObject)

CGuiding::CGuiding() : m_LastStepTime(CTime::GetCurrentTime())
{
}

// The loading list must match the storing list item for item; any difference shifts every later
// field onto the wrong member.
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

void CGuiding::EditParameters()
{
    CGuidingDlg dlg(AfxGetMainWnd());
    dlg.m_Method = m_Method;
    dlg.m_BeamAdvance = m_BeamAdvance;
    dlg.m_MaxStepSize = m_MaxStepSize;
    dlg.m_ExaminedSurrounding = m_ExaminedSurrounding;
    dlg.m_StopAfterStep = m_StopAfterStep;
    dlg.m_EdgeFilterStart = m_EdgeFilterStart;
    dlg.m_EdgeFilterStop = m_EdgeFilterStop;
    dlg.m_MedianLevel = m_MedianLevel;
    dlg.m_MedianSize = m_MedianSize;
    dlg.m_CropBordersSize = m_CropBordersSize;
    dlg.m_FillGapsFrom4 = m_FillGapsFrom4;
    dlg.m_FillGapsTo4 = m_FillGapsTo4;
    dlg.m_EraseSmallerThan5 = m_EraseSmallerThan5;
    dlg.m_FillGapsFrom6 = m_FillGapsFrom6;
    dlg.m_FillGapsTo6 = m_FillGapsTo6;
    dlg.m_EraseSmallerThan7 = m_EraseSmallerThan7;
    dlg.m_FloodFillOutsideSize = m_FloodFillOutsideSize;
    if (dlg.DoModal() != IDOK) return;

    // A method the dialog cannot show (from a damaged parameter file) stays unless one is chosen.
    if (dlg.m_Method >= kNoGuiding && dlg.m_Method <= kFeedbackGuiding) m_Method = dlg.m_Method;
    // The numbers are taken unchecked; edge filter and fill gap bounds given the wrong way round
    // are put in order later by the detection pipeline.
    m_BeamAdvance = dlg.m_BeamAdvance;
    m_MaxStepSize = dlg.m_MaxStepSize;
    m_ExaminedSurrounding = dlg.m_ExaminedSurrounding;
    m_StopAfterStep = dlg.m_StopAfterStep;
    m_EdgeFilterStart = dlg.m_EdgeFilterStart;
    m_EdgeFilterStop = dlg.m_EdgeFilterStop;
    m_MedianLevel = dlg.m_MedianLevel;
    m_MedianSize = dlg.m_MedianSize;
    m_CropBordersSize = dlg.m_CropBordersSize;
    m_FillGapsFrom4 = dlg.m_FillGapsFrom4;
    m_FillGapsTo4 = dlg.m_FillGapsTo4;
    m_EraseSmallerThan5 = dlg.m_EraseSmallerThan5;
    m_FillGapsFrom6 = dlg.m_FillGapsFrom6;
    m_FillGapsTo6 = dlg.m_FillGapsTo6;
    m_EraseSmallerThan7 = dlg.m_EraseSmallerThan7;
    m_FloodFillOutsideSize = dlg.m_FloodFillOutsideSize;
}

void CGuiding::EditDataExtraction()
{
    CExtractDataDlg dlg(AfxGetMainWnd());
    dlg.m_AxonArea = m_AxonArea;
    dlg.m_CellArea = m_CellArea;
    if (dlg.DoModal() != IDOK) return;
    // Any nonzero value from the dialog counts as on.
    m_AxonArea = dlg.m_AxonArea != 0;
    m_CellArea = dlg.m_CellArea != 0;
}

void CGuiding::SetActive(bool active)
{
    // Only a change from inactive to active restarts the clock, so calling this again while active
    // keeps the last step time, and turning guiding off keeps it too.
    if (active && !m_Active) m_LastStepTime = CTime::GetCurrentTime();
    m_Active = active;
}
