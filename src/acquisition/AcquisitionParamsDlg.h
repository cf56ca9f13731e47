#pragma once
// The "Acquisition Parameters" dialog (131): camera window, cell and laser picture settings, cycle
// time, store cycle, pixel size, shutter delay and the light between cycles. It edits a copy of the
// parameters; the laser exposure has no control and passes through unchanged.

#include "datapoint/AcquisitionParams.h"
#include "framework/Dialog.h"

class CAcquisitionParamsDlg : public CDialog {
public:
    enum { IDD = 131 };
    explicit CAcquisitionParamsDlg(CWnd* pParent = nullptr);

    CAcquisitionParams m_Params;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
