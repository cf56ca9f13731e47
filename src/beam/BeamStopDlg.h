#pragma once
// The "Beamstop Parameters" dialog (138): edits one laser focus, and serves the application as the
// template from which new foci take their values (stored in the parameter file).

#include "framework/Dialog.h"

class CBeamStopDlg : public CDialog {
    DECLARE_DYNAMIC(CBeamStopDlg)
public:
    enum { IDD = 138 };

    explicit CBeamStopDlg(CWnd* pParent = nullptr);

    // Template record: ten 32-bit integers (direction X, Y, dwell, position X, Y, size X, Y, speed,
    // range, degree). Offset and the update-all mask are not stored.
    void Serialize(CArchive& ar) override;

    LONG m_DirectionX = 1;
    LONG m_DirectionY = 0;
    LONG m_Dwell = 200;      // ms
    LONG m_PositionX = 0;
    LONG m_PositionY = 0;
    LONG m_SizeX = 1;
    LONG m_SizeY = 1;
    LONG m_Speed = 1;        // nm/hour
    LONG m_Range = 0;        // nm
    LONG m_Degree = 5;
    LONG m_OffsetX = 0;
    LONG m_OffsetY = 0;
    // The two check boxes: copy size, range and degree to the other foci; copy the dwell time.
    bool m_UpdateAllShape = false;
    bool m_UpdateAllDwell = false;
    // The check boxes as the mask the focus edit returns: bit 1 shape, bit 2 dwell.
    int UpdateAll() const { return (m_UpdateAllShape ? 1 : 0) + (m_UpdateAllDwell ? 2 : 0); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
