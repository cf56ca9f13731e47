#pragma once
// The "Guiding dialog" (141): the guiding method, the feedback guiding numbers and the parameters of
// the eight detection steps.

#include "framework/Dialog.h"

class CGuidingDlg : public CDialog {
public:
    enum { IDD = 141 };
    explicit CGuidingDlg(CWnd* pParent = nullptr);

    int m_Method = 0;  // radio group: 0 no guiding, 1 constant velocity, 2 feedback guiding
    int m_BeamAdvance = 0;
    LONG m_MaxStepSize = 0;
    LONG m_ExaminedSurrounding = 0;
    LONG m_StopAfterStep = 0;
    int m_EdgeFilterStart = 0;
    int m_EdgeFilterStop = 0;
    int m_MedianLevel = 0;
    int m_MedianSize = 0;
    LONG m_CropBordersSize = 0;
    LONG m_FillGapsFrom4 = 0;
    int m_FillGapsTo4 = 0;
    LONG m_EraseSmallerThan5 = 0;
    LONG m_FillGapsFrom6 = 0;
    int m_FillGapsTo6 = 0;
    LONG m_EraseSmallerThan7 = 0;
    LONG m_FloodFillOutsideSize = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
