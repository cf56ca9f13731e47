#pragma once
// The "Data extraction parameters" dialog (152): which measurements the feedback step takes besides
// the grown distance.

#include "framework/Dialog.h"

class CExtractDataDlg : public CDialog {
public:
    enum { IDD = 152 };
    explicit CExtractDataDlg(CWnd* pParent = nullptr);

    BOOL m_AxonArea = 0;
    BOOL m_CellArea = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
