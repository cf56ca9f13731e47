#pragma once
// The "Reference Image" dialog (143): the compare picture is a fixed data point, or the one a
// given distance before the active data point.

#include "framework/Dialog.h"

class CReferenceImageDlg : public CDialog {
public:
    enum { IDD = 143 };
    explicit CReferenceImageDlg(CWnd* pParent = nullptr);

    int m_Mode = 0;  // 0 fixed, 1 relative
    int m_ReferenceNumber = 0;
    int m_ReferenceOffset = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
