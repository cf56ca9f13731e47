/*
 * Runs the laser focus parameter dialog from a control template built in code and keeps its values
 * in plain members. DoDataExchange copies between the edit controls and those members and
 * range-checks each value. Serialize writes or reads ten of them as the template record. The
 * offsets and the two check boxes take part in the exchange only, so the record does not keep
 * them.
 */
#include "beam/BeamStopDlg.h"

#include "framework/Archive.h"
#include "resource/Resource.h"

IMPLEMENT_DYNAMIC(CBeamStopDlg, CDialog)

namespace {
// Labels and edit controls come in pairs. Each edit's identifier must match the one its DDX_Text
// call uses below, or that value is never shown or read.
const DialogTemplate kTemplate{
    IDD_BEAMSTOP,
    "Beamstop Parameters",
    {220, 200},
    {
        {ControlKind::Static, IDC_STATIC, "Position X (nm)"},
        {ControlKind::Edit, IDC_FOCUS_POSITION_X, ""},
        {ControlKind::Static, IDC_STATIC, "Position Y (nm)"},
        {ControlKind::Edit, IDC_FOCUS_POSITION_Y, ""},
        {ControlKind::Static, IDC_STATIC, "Direction X (nm)"},
        {ControlKind::Edit, IDC_FOCUS_DIRECTION_X, ""},
        {ControlKind::Static, IDC_STATIC, "Direction Y (nm)"},
        {ControlKind::Edit, IDC_FOCUS_DIRECTION_Y, ""},
        {ControlKind::Static, IDC_STATIC, "Size X (nm)"},
        {ControlKind::Edit, IDC_FOCUS_SIZE_X, ""},
        {ControlKind::Static, IDC_STATIC, "Size Y (nm)"},
        {ControlKind::Edit, IDC_FOCUS_SIZE_Y, ""},
        {ControlKind::Static, IDC_STATIC, "Dwell time (ms)"},
        {ControlKind::Edit, IDC_FOCUS_DWELL_TIME, ""},
        {ControlKind::Static, IDC_STATIC, "Speed (nm/hour)"},
        {ControlKind::Edit, IDC_FOCUS_SPEED, ""},
        {ControlKind::Static, IDC_STATIC, "Range (nm)"},
        {ControlKind::Edit, IDC_FOCUS_RANGE, ""},
        {ControlKind::Static, IDC_STATIC, "Degree"},
        {ControlKind::Edit, IDC_FOCUS_DEGREE, ""},
        {ControlKind::Static, IDC_STATIC, "Offset X (nm)"},
        {ControlKind::Edit, IDC_FOCUS_OFFSET_X, ""},
        {ControlKind::Static, IDC_STATIC, "Offset Y (nm)"},
        {ControlKind::Edit, IDC_FOCUS_OFFSET_Y, ""},
        {ControlKind::CheckBox, IDC_FOCUS_UPDATE_ALL_SHAPE, "Update all"},
        {ControlKind::CheckBox, IDC_FOCUS_UPDATE_ALL_DWELL, "Update All"},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

// Built from kTemplate, so adding a field means a control there and a DDX call below.
CBeamStopDlg::CBeamStopDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CBeamStopDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Each DDX_Text is followed by its range check. Positions and directions may be negative;
    // sizes, dwell, speed and range may be 0; the degree starts at 1.
    DDX_Text(pDX, IDC_FOCUS_POSITION_X, m_PositionX);
    DDV_MinMaxLong(pDX, m_PositionX, -1000000, 1000000);
    DDX_Text(pDX, IDC_FOCUS_POSITION_Y, m_PositionY);
    DDV_MinMaxLong(pDX, m_PositionY, -1000000, 1000000);
    DDX_Text(pDX, IDC_FOCUS_DIRECTION_X, m_DirectionX);
    DDV_MinMaxLong(pDX, m_DirectionX, -1000000, 1000000);
    DDX_Text(pDX, IDC_FOCUS_DIRECTION_Y, m_DirectionY);
    DDV_MinMaxLong(pDX, m_DirectionY, -1000000, 1000000);
    DDX_Text(pDX, IDC_FOCUS_SIZE_X, m_SizeX);
    DDV_MinMaxLong(pDX, m_SizeX, 0, 100000);
    DDX_Text(pDX, IDC_FOCUS_SIZE_Y, m_SizeY);
    DDV_MinMaxLong(pDX, m_SizeY, 0, 100000);
    DDX_Text(pDX, IDC_FOCUS_DWELL_TIME, m_Dwell);
    DDV_MinMaxLong(pDX, m_Dwell, 0, 10000);
    DDX_Text(pDX, IDC_FOCUS_SPEED, m_Speed);
    DDV_MinMaxLong(pDX, m_Speed, 0, 1000000);
    DDX_Text(pDX, IDC_FOCUS_RANGE, m_Range);
    DDV_MinMaxLong(pDX, m_Range, 0, 100000);
    DDX_Text(pDX, IDC_FOCUS_DEGREE, m_Degree);
    DDV_MinMaxLong(pDX, m_Degree, 1, 100);
    DDX_Text(pDX, IDC_FOCUS_OFFSET_X, m_OffsetX);
    DDV_MinMaxLong(pDX, m_OffsetX, -100000, 100000);
    DDX_Text(pDX, IDC_FOCUS_OFFSET_Y, m_OffsetY);
    DDV_MinMaxLong(pDX, m_OffsetY, -100000, 100000);
    // The check boxes have no range check; they become the mask that UpdateAll returns.
    DDX_Check(pDX, IDC_FOCUS_UPDATE_ALL_SHAPE, m_UpdateAllShape);
    DDX_Check(pDX, IDC_FOCUS_UPDATE_ALL_DWELL, m_UpdateAllDwell);
}

void CBeamStopDlg::Serialize(CArchive& ar)
{
    // The record order is this array's order (direction before position), not the order of the
    // controls. Reordering it would load files written earlier into the wrong fields.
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
