#include "beam/BeamStopDlg.h"

#include "framework/Archive.h"

IMPLEMENT_DYNAMIC(CBeamStopDlg, CObject)

void CBeamStopDlg::Serialize(CArchive& ar)
{
    LONG* const fields[] = {&m_DirectionX, &m_DirectionY, &m_Dwell, &m_PositionX, &m_PositionY,
                            &m_SizeX,      &m_SizeY,      &m_Speed, &m_Range,     &m_Degree};
    if (ar.IsStoring()) {
        for (LONG* field : fields) ar << *field;
        return;
    }
    // Read the whole record before changing anything, so a short record leaves the template intact.
    LONG values[10];
    for (LONG& value : values) ar >> value;
    for (int i = 0; i < 10; ++i) *fields[i] = values[i];
}
